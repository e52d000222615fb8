/*
 * Forwards copying and merging to the owned parameter list and wraps the list's archive record in
 * a version number of its own.
 */
#include "util/utParameterObject.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

namespace {
constexpr int32_t kParametersVersion = 1;
} // namespace

void utParameterObject::CopyParameters(const utParameterObject& source)
{
    m_Parameters.Copy(&source.m_Parameters);
}

void utParameterObject::MergeParameters(const utParameterObject& source, bool overwrite, bool includePrivate)
{
    // The list's Merge ignores a source that is this same list, so merging an object with itself
    // changes nothing.
    m_Parameters.Merge(&source.m_Parameters, overwrite, includePrivate);
}

void utParameterObject::MergeParameters(const utParameterList& source, bool overwrite, bool includePrivate)
{
    m_Parameters.Merge(&source, overwrite, includePrivate);
}

void utParameterObject::ParametersSerialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kParametersVersion;
    } else {
        // Read before the list's own version and count, in the order they are stored; a number
        // above 1 or below 0 throws before the list is touched.
        const int32_t version = ar.ReadInt32();
        if (version < 0 || version > kParametersVersion)
            throw fwTextException("utParameterObject::ParametersSerialize - wrong version");
    }
    m_Parameters.Serialize(ar);
}
