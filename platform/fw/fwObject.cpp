/*
 * Sets up the root class: its runtime record, passed to a registrar during static initialisation,
 * a Serialize and Dump that do nothing, and a class test answered through that record.
 */
#include "platform/fw/fwObject.h"

const fwRuntimeClass fwObject::classfwObject = {"CObject", fwNoSchema, nullptr, nullptr};
static const fwClassRegistrar s_fwRegister_fwObject(&fwObject::classfwObject);

const fwRuntimeClass* fwObject::GetRuntimeClass() const
{
    return &classfwObject;
}

fwObject::~fwObject() = default;

void fwObject::Serialize(fwArchive&) {}

void fwObject::Dump(QJsonObject&) const {}

bool fwObject::IsKindOf(const fwRuntimeClass* cls) const
{
    return GetRuntimeClass()->IsDerivedFrom(cls);
}
