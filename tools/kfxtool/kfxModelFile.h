#pragma once
// Height-model files of the kfxtool commands: a file holding one height model's archive block (int32 length and
// the block), as the job file stores the simulation model.

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class cmMeshModel;
class mcTool;

// The model of the file, or null with `error` set (a missing file, a damaged block).
std::unique_ptr<cmMeshModel> kfxReadModelFile(const QString& path, QString& error);
// Writes the bytes to the file (complete or not at all); false with `error` set.
bool kfxWriteFileBytes(const QString& path, const std::vector<uint8_t>& data, QString& error);
// Writes the model's block to the file (complete or not at all); false with `error` set.
bool kfxWriteModelFile(const cmMeshModel& model, const QString& path, QString& error);
// The tool of a spec bound to the model of a file (millimetres, the outside height minus the model's base
// level); false with `error` set for a bad spec, a bad file or a model without any height.
bool kfxBindToolToModelFile(const QString& spec, const QString& path, std::unique_ptr<mcTool>& tool,
                            std::unique_ptr<cmMeshModel>& model, QString& error);
