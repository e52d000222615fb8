// Identifiers of drawing objects an archive makes: the object read keeps the stored one without drawing a random
// one first, and every other object made meanwhile (inside the constructor of the object being read, or after
// the read) still gets a fresh random one.

#include "vcDrawingBytes.h"

#include "drawing/vcCadContour.h"
#include "drawing/vcCadObject.h"
#include "geometry/vdContour.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwFile.h"
#include "platform/fw/fwMadeForLoading.h"
#include "platform/fw/fwObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

// Not a drawing object, but makes one as it is constructed.
class vcIdsHolder : public fwObject
{
    FW_DECLARE_SERIAL(vcIdsHolder)
public:
    vcIdsHolder() : inner(std::make_unique<vcCadObject>()) {}
    std::unique_ptr<vcCadObject> inner;
    void Serialize(fwArchive&) override {}
};

// A drawing object that makes another one in its constructor, after its own base part.
class vcIdsNested : public vcCadObject
{
    FW_DECLARE_SERIAL(vcIdsNested)
public:
    vcIdsNested() : inner(std::make_unique<vcCadObject>()) {}
    std::unique_ptr<vcCadObject> inner;
};

FW_IMPLEMENT_SERIAL(vcIdsHolder, fwObject, 1)
FW_IMPLEMENT_SERIAL(vcIdsNested, vcCadObject, 1)

namespace {

const UUID kStored = vcTestId("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9");

std::vector<uint8_t> Store(const std::vector<const fwObject*>& objects)
{
    fwMemFile file;
    fwArchive ar(&file, fwArchive::store);
    for (const fwObject* o : objects)
        ar.WriteObject(o);
    ar.Close();
    return file.TakeData();
}

template <class T> std::vector<std::unique_ptr<T>> Load(const std::vector<uint8_t>& bytes, int count)
{
    fwMemFile file(bytes.data(), bytes.size());
    fwArchive ar(&file, fwArchive::load);
    std::vector<std::unique_ptr<T>> out;
    for (int i = 0; i < count; ++i)
        out.emplace_back(static_cast<T*>(ar.ReadObject(T::ThisClass())));
    return out;
}

TEST(CadObjectIds, ReadObjectsKeepTheirIdsAndTheOthersGetFreshOnes)
{
    std::set<UUID, bool (*)(const UUID&, const UUID&)> seen(
        [](const UUID& a, const UUID& b) { return utUuidCompare(&a, &b) < 0; });
    auto fresh = [&](const UUID& id, const char* what) {
        EXPECT_FALSE(utUuidIsNil(&id)) << what;
        EXPECT_TRUE(seen.insert(id).second) << what << " repeats an identifier";
    };

    // Contours: each comes back with the identifier it was written with.
    std::vector<std::unique_ptr<vcCadContour>> written;
    for (int i = 0; i < 3; ++i) {
        auto* c = new vdContour(-1, 0.001);
        c->AppendPoint(i, 0);
        c->LineTo(i + 1, 0);
        written.push_back(std::make_unique<vcCadContour>(c));
        fresh(written.back()->GetId(), "a new contour");
    }
    const auto contours = Load<vcCadContour>(Store({written[0].get(), written[1].get(), written[2].get()}), 3);
    for (size_t i = 0; i < written.size(); ++i) {
        ASSERT_TRUE(contours[i]);
        EXPECT_EQ(contours[i]->GetId(), written[i]->GetId());
    }

    // The object being read keeps the stored identifier; the one its constructor makes is a fresh one.
    vcIdsNested nested;
    fresh(nested.GetId(), "a new nested object");
    fresh(nested.inner->GetId(), "the inner object of a new one");
    nested.SetId(kStored);
    const auto nestedBack = Load<vcIdsNested>(Store({&nested}), 1);
    ASSERT_TRUE(nestedBack[0]);
    EXPECT_EQ(nestedBack[0]->GetId(), kStored);
    fresh(nestedBack[0]->inner->GetId(), "the inner object of a read one");

    // An object that is not a drawing object leaves nothing for the drawing object its constructor makes.
    vcIdsHolder holder;
    fresh(holder.inner->GetId(), "the inner object of a new holder");
    const auto holderBack = Load<vcIdsHolder>(Store({&holder}), 1);
    ASSERT_TRUE(holderBack[0]);
    fresh(holderBack[0]->inner->GetId(), "the inner object of a read holder");

    // After reads, and after a read that failed, objects are made as ever.
    fresh(vcCadObject().GetId(), "an object made after the reads");
    std::vector<uint8_t> cut = Store({written[0].get()});
    cut.resize(cut.size() / 2);
    EXPECT_THROW(Load<vcCadContour>(cut, 1), std::exception);
    fresh(vcCadContour().GetId(), "a contour made after a failed read");
    EXPECT_FALSE(fwTakeMadeForLoading(fwObject::ThisClass()));
}

} // namespace
