#pragma once
// A model record of the component tree: the owned model node and the number of instances that name it.

#include "platform/fw/fwObject.h"

#include <cstdint>
#include <memory>

class cmObjectNode;

class kmmObjectNode : public fwObject
{
    FW_DECLARE_SERIAL(kmmObjectNode)
public:
    static constexpr int kArchiveVersion = 1;

    kmmObjectNode();
    explicit kmmObjectNode(cmObjectNode* node);
    ~kmmObjectNode() override;

    void Serialize(fwArchive& ar) override;

    std::unique_ptr<cmObjectNode> node;
    int32_t useCount = 0;
};
