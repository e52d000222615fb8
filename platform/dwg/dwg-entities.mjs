// Prints the layer table, the block definitions and the model-space entities of a DWG file as JSON lines,
// read with LibreDWG's WebAssembly build (dist/ and wasm/ beside this script). The drawing reader of the program
// runs it as a separate process and maps the lines onto its primitives.
//
//   node dwg-entities.mjs FILE
//
// Lines: {"kind":"warning","code":..} (LibreDWG's error bits of a file it could still read),
// {"kind":"layer","name":..,"colorIndex":..}, {"kind":"block","name":..,"base":{x,y,z}} and
// {"kind":"entity","owner":"" (model space) or the block's name, ...the entity's fields}. Exit status 0 after
// the last line, 1 with one line on standard error when the file cannot be read.

import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { dirname, join } from 'node:path';

const here = dirname(fileURLToPath(import.meta.url));

function fail(message) {
    process.stderr.write(`${message}\n`);
    process.exit(1);
}

if (process.argv.length !== 3)
    fail('usage: node dwg-entities.mjs FILE');

let LibreDwg;
try {
    ({ LibreDwg } = await import(join(here, 'dist', 'libredwg-web.js')));
} catch (e) {
    fail(`the package @mlightcad/libredwg-web is missing beside ${here}: ${e.message}`);
}

let bytes;
try {
    bytes = readFileSync(process.argv[2]);
} catch (e) {
    fail(`cannot read ${process.argv[2]}: ${e.message}`);
}

const out = [];
function emit(object) {
    out.push(JSON.stringify(object, (key, value) => (key === 'xdata' || key === 'reactors' ? undefined : value)));
}

let library, dwg;
try {
    library = await LibreDwg.create(join(here, 'wasm') + '/');
    // read through the module's file system to see LibreDWG's error bits: 128 and above are critical
    const name = 'input.dwg';
    library.FS.writeFile(name, new Uint8Array(bytes));
    const result = library.dwg_read_file(name);
    library.FS.unlink(name);
    dwg = result.data;
    if (result.error >= 128 || !dwg)
        fail(`not a readable DWG file (LibreDWG error ${result.error})`);
    if (result.error !== 0)
        emit({ kind: 'warning', code: result.error });
    const db = library.convert(dwg);
    for (const layer of db.tables?.LAYER?.entries ?? [])
        emit({ kind: 'layer', name: layer.name, colorIndex: layer.colorIndex });
    const model = new Map();
    for (const record of db.tables?.BLOCK_RECORD?.entries ?? []) {
        const name = String(record.name ?? '');
        const upper = name.toUpperCase();
        if (upper.startsWith('*PAPER_SPACE'))
            continue;
        if (upper === '*MODEL_SPACE') {
            for (const entity of record.entities ?? [])
                model.set(entity.handle, entity);
            continue;
        }
        emit({ kind: 'block', name, base: record.basePoint ?? { x: 0, y: 0, z: 0 } });
        for (const entity of record.entities ?? [])
            emit({ kind: 'entity', owner: name, ...entity });
    }
    if (model.size === 0) {
        // drawings whose block records list no entities: the model-space owner of the entity list
        const modelRecords = new Set((db.tables?.BLOCK_RECORD?.entries ?? [])
            .filter(r => String(r.name ?? '').toUpperCase() === '*MODEL_SPACE').map(r => r.handle));
        for (const entity of db.entities ?? [])
            if (modelRecords.has(entity.ownerBlockRecordSoftId))
                model.set(entity.handle, entity);
    }
    for (const entity of model.values())
        emit({ kind: 'entity', owner: '', ...entity });
} catch (e) {
    fail(`not a readable DWG file: ${e?.message ?? e}`);
} finally {
    try {
        if (library && dwg)
            library.dwg_free(dwg);
    } catch (e) {
        // the process ends anyway
    }
}
process.stdout.write(out.join('\n') + (out.length ? '\n' : ''));
