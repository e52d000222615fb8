// Prints the layer table, the block definitions and the model-space entities of a DWG file as JSON lines,
// read with LibreDWG's WebAssembly build (dist/ and wasm/ beside this script). The drawing reader of the program
// runs it as a separate process and maps the lines onto its primitives.
//
//   node dwg-entities.mjs FILE
//
// Lines: {"kind":"warning","code":..} (LibreDWG's error bits of a file it could still read),
// {"kind":"layer","name":..,"colorIndex":..}, {"kind":"block","name":..,"handle":..,"base":{x,y,z}} and
// {"kind":"entity","owner":"" (model space) or the block's name, ...the entity's fields}. Exit status 0 after
// the last line, 1 with one line on standard error when the file cannot be read.
//
// What the converter leaves out is added from LibreDWG's objects: "blockHandle" (the block record's handle) of
// inserts and dimensions, "ownedVertices" of old-style polylines (the vertices they own, where the converter's
// list can lack the last), helices as their spline, and entities of other kinds as {"type":..,"notSerialised":
// why}. BigInt values are written as decimal text; an entity that cannot be written is replaced by such a line,
// so that one entity never costs the drawing.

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

let LibreDwg, Dwg_Object_Type, Dwg_Object_Supertype;
try {
    ({ LibreDwg, Dwg_Object_Type, Dwg_Object_Supertype } = await import(join(here, 'dist', 'libredwg-web.js')));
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
const replacer = (key, value) =>
    key === 'xdata' || key === 'reactors' ? undefined : typeof value === 'bigint' ? value.toString() : value;
function emit(object) {
    out.push(JSON.stringify(object, replacer));
}

// One entity line; an entity that cannot be written is named with the reason instead.
function emitEntity(owner, entity, facts) {
    try {
        out.push(JSON.stringify({ kind: 'entity', owner, ...entity, ...(facts.get(String(entity.handle)) ?? {}) },
            replacer));
    } catch (e) {
        emit({ kind: 'entity', owner, type: String(entity?.type ?? 'unknown'), handle: String(entity?.handle ?? ''),
            notSerialised: `its values could not be written (${e?.message ?? e})` });
    }
}

const hex = (id) => (id === undefined || id === null ? '' : id.toString(16).toUpperCase());

// The vertices a polyline owns: its list of vertex references (2004 and later), else the vertices that follow
// it in the object list up to its end marker (R13 to 2000).
function ownedVertices(library, dwg, tio, index, count) {
    const vertexTypes = new Set([Dwg_Object_Type.DWG_TYPE_VERTEX_2D, Dwg_Object_Type.DWG_TYPE_VERTEX_3D]);
    const read = (obj) => {
        const v = library.dwg_object_to_entity_tio(obj);
        const point = library.dwg_dynapi_entity_data(v, 'point') ?? {};
        return { x: point.x ?? 0, y: point.y ?? 0, z: point.z ?? 0,
            bulge: library.dwg_dynapi_entity_data(v, 'bulge') ?? 0, flag: library.dwg_dynapi_entity_data(v, 'flag') ?? 0 };
    };
    const vertices = [];
    const owned = library.dwg_dynapi_entity_data(tio, 'num_owned') ?? 0;
    const refs = owned > 0 ? library.dwg_dynapi_entity_data(tio, 'vertex') : 0;
    if (refs) {
        for (const ref of library.dwg_ptr_to_object_ref_ptr_array(refs, owned)) {
            const obj = ref ? library.dwg_ref_get_object(ref) : 0;
            if (obj && vertexTypes.has(library.dwg_object_get_fixedtype(obj)))
                vertices.push(read(obj));
        }
        if (vertices.length)
            return vertices;
    }
    for (let i = index + 1; i < count; i++) {
        const obj = library.dwg_get_object(dwg, i);
        if (!obj || !vertexTypes.has(library.dwg_object_get_fixedtype(obj)))
            break;
        vertices.push(read(obj));
    }
    return vertices;
}

// A helix's spline part (LibreDWG keeps it under the spline's field names).
function helixSpline(library, tio) {
    const degree = library.dwg_dynapi_entity_data(tio, 'degree');
    const knotCount = library.dwg_dynapi_entity_data(tio, 'num_knots') ?? 0;
    const knots = knotCount > 0 ? library.dwg_ptr_to_double_array(library.dwg_dynapi_entity_data(tio, 'knots'), knotCount) : [];
    const pointCount = library.dwg_dynapi_entity_data(tio, 'num_ctrl_pts') ?? 0;
    const points = pointCount > 0
        ? library.dwg_ptr_to_point4d_array(library.dwg_dynapi_entity_data(tio, 'ctrl_pts'), pointCount) : [];
    const fitCount = library.dwg_dynapi_entity_data(tio, 'num_fit_pts') ?? 0;
    const fitPoints = fitCount > 0
        ? library.dwg_ptr_to_point3d_array(library.dwg_dynapi_entity_data(tio, 'fit_pts'), fitCount) : [];
    return { degree, knots, controlPoints: points.map(p => ({ x: p.x, y: p.y, z: p.z })),
        weights: points.map(p => p.w ?? 1), fitPoints };
}

// Walks LibreDWG's objects for what the converter leaves out: facts to add to the lines of converted entities
// (by handle) and the entities it did not convert.
function objectFacts(library, dwg, converted, layers, blockNames) {
    const facts = new Map(), missing = [];
    const T = Dwg_Object_Type;
    const references = new Map([[T.DWG_TYPE_INSERT, 'block_header'], [T.DWG_TYPE_MINSERT, 'block_header']]);
    for (const [name, value] of Object.entries(T))
        if (typeof value === 'number' && name.startsWith('DWG_TYPE_DIMENSION_'))
            references.set(value, 'block');
    const parts = new Set([T.DWG_TYPE_VERTEX_2D, T.DWG_TYPE_VERTEX_3D, T.DWG_TYPE_VERTEX_MESH, T.DWG_TYPE_VERTEX_PFACE,
        T.DWG_TYPE_VERTEX_PFACE_FACE, T.DWG_TYPE_SEQEND, T.DWG_TYPE_ATTRIB, T.DWG_TYPE_BLOCK, T.DWG_TYPE_ENDBLK]);
    const count = library.dwg_get_num_objects(dwg);
    for (let i = 0; i < count; i++) {
        try {
            const obj = library.dwg_get_object(dwg, i);
            if (!obj || library.dwg_object_get_supertype(obj) !== Dwg_Object_Supertype.DWG_SUPERTYPE_ENTITY)
                continue;
            const fixed = library.dwg_object_get_fixedtype(obj);
            const entity = library.dwg_object_to_entity(obj);
            const tio = library.dwg_object_to_entity_tio(obj);
            if (!entity || !tio || parts.has(fixed))
                continue;
            const handle = hex(library.dwg_object_entity_get_handle_object(entity)?.value);
            const fact = {};
            if (references.has(fixed)) {
                const ref = library.dwg_dynapi_entity_data(tio, references.get(fixed));
                const id = ref ? library.dwg_ref_get_id(ref) : undefined;
                if (id)
                    fact.blockHandle = id;
            }
            if (fixed === T.DWG_TYPE_POLYLINE_2D || fixed === T.DWG_TYPE_POLYLINE_3D)
                fact.ownedVertices = ownedVertices(library, dwg, tio, i, count);
            if (Object.keys(fact).length)
                facts.set(handle, fact);
            if (converted.has(handle))
                continue;
            const owner = hex(library.dwg_object_entity_get_ownerhandle_object(entity)?.absolute_ref);
            if (!blockNames.has(owner))
                continue; // not in model space or a block (paper space, or owned by another entity)
            const type = String(T[fixed] ?? 'UNKNOWN').replace(/^DWG_TYPE_/, '');
            const layerRef = library.dwg_object_entity_get_layer_object_ref(entity);
            const line = { type, handle, layer: layers.get(hex(layerRef?.handleref?.value)) ?? '0' };
            try {
                if (fixed === T.DWG_TYPE_HELIX)
                    Object.assign(line, helixSpline(library, tio));
                else
                    line.notSerialised = 'the converter has no mapping for this kind';
            } catch (e) {
                line.notSerialised = `its values could not be read (${e?.message ?? e})`;
            }
            missing.push({ owner: blockNames.get(owner), line });
        } catch (e) {
            // an object LibreDWG cannot describe is left to the converter's own reading
        }
    }
    return { facts, missing };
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
    const layers = new Map();
    for (const layer of db.tables?.LAYER?.entries ?? []) {
        layers.set(String(layer.handle), layer.name);
        emit({ kind: 'layer', name: layer.name, colorIndex: layer.colorIndex });
    }
    const records = db.tables?.BLOCK_RECORD?.entries ?? [];
    // owner handles of model space ('') and of the blocks (their names); paper space is left out
    const blockNames = new Map();
    const converted = new Set();
    for (const record of records) {
        const upper = String(record.name ?? '').toUpperCase();
        if (!upper.startsWith('*PAPER_SPACE'))
            blockNames.set(String(record.handle), upper === '*MODEL_SPACE' ? '' : String(record.name ?? ''));
        for (const entity of record.entities ?? [])
            converted.add(String(entity.handle));
    }
    for (const entity of db.entities ?? [])
        converted.add(String(entity.handle));
    let extra = { facts: new Map(), missing: [] };
    try {
        extra = objectFacts(library, dwg, converted, layers, blockNames);
    } catch (e) {
        // without the walk the converter's lines stand alone
    }
    const model = new Map();
    for (const record of records) {
        const name = String(record.name ?? '');
        const upper = name.toUpperCase();
        if (upper.startsWith('*PAPER_SPACE'))
            continue;
        if (upper === '*MODEL_SPACE') {
            for (const entity of record.entities ?? [])
                model.set(entity.handle, entity);
            continue;
        }
        emit({ kind: 'block', name, handle: String(record.handle ?? ''), base: record.basePoint ?? { x: 0, y: 0, z: 0 } });
        for (const entity of record.entities ?? [])
            emitEntity(name, entity, extra.facts);
        for (const m of extra.missing)
            if (m.owner === name)
                emitEntity(name, m.line, extra.facts);
    }
    if (model.size === 0) {
        // drawings whose block records list no entities: the model-space owner of the entity list
        const modelRecords = new Set(records
            .filter(r => String(r.name ?? '').toUpperCase() === '*MODEL_SPACE').map(r => r.handle));
        for (const entity of db.entities ?? [])
            if (modelRecords.has(entity.ownerBlockRecordSoftId))
                model.set(entity.handle, entity);
    }
    for (const entity of model.values())
        emitEntity('', entity, extra.facts);
    for (const m of extra.missing)
        if (m.owner === '')
            emitEntity('', m.line, extra.facts);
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
