/*
 * Stores and restores the pass depths and start depth of a toolpath, with checks on version and
 * count before the data is used.
 */
#include "machining/mcToolpathDepths.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

void mcToolpathDepths::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << int32_t(m_depths.size());
        for (double d : m_depths)
            ar << d;
        ar << m_startDepth;
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version > kVersion)
        throw fwTextException("mcToolpathDepths::Serialize - wrong version");
    int32_t count = 0;
    ar >> count;
    // The count is checked against the bytes left before anything is allocated.
    if (count < 0 || uint64_t(count) * sizeof(double) > ar.BytesLeft())
        throw fwTextException("mcToolpathDepths::Serialize - invalid count");
    std::vector<double> read(static_cast<std::size_t>(count));
    for (double& d : read)
        ar >> d;
    // An archive older than version 2 leaves the start depth at its present value.
    double start = m_startDepth;
    if (version >= 2)
        ar >> start;
    // The members change only from here on, so an exception during the reads above leaves the
    // object as it was.
    m_depths.insert(m_depths.end(), read.begin(), read.end());
    m_startDepth = start;
}
