/*
 * Checks the run-time class registry: a class is found by its exact name, asked about its bases
 * and used to create an object, while a class declared only as dynamic creates none. The three
 * small classes enter the registry through static initialisers, so they are there before the test
 * body runs.
 */
#include "platform/fw/fwObject.h"

#include <gtest/gtest.h>

#include <memory>

class rtBase : public fwObject
{
    FW_DECLARE_SERIAL(rtBase)
};
class rtDerived : public rtBase
{
    FW_DECLARE_SERIAL(rtDerived)
};
class rtAbstract : public fwObject
{
    FW_DECLARE_DYNAMIC(rtAbstract)
};

FW_IMPLEMENT_SERIAL(rtBase, fwObject, 1)
FW_IMPLEMENT_SERIAL(rtDerived, rtBase, 1)
FW_IMPLEMENT_DYNAMIC(rtAbstract, fwObject)

TEST(fwRuntimeClass, CreateByNameAndDerivation)
{
    const fwRuntimeClass* d = fwRuntimeClass::FromName("rtDerived");
    ASSERT_EQ(d, rtDerived::ThisClass());
    EXPECT_EQ(d->m_schema, 1);
    EXPECT_TRUE(d->IsDerivedFrom(rtBase::ThisClass()));
    EXPECT_TRUE(d->IsDerivedFrom(fwObject::ThisClass()));
    EXPECT_FALSE(rtBase::ThisClass()->IsDerivedFrom(d));
    // CreateObject hands over ownership, so the pointer is held from the start and a failing
    // assertion below can't leak it.
    std::unique_ptr<fwObject> o(d->CreateObject());
    ASSERT_TRUE(o);
    EXPECT_EQ(o->GetRuntimeClass(), d);
    EXPECT_TRUE(o->IsKindOf(rtBase::ThisClass()));
    EXPECT_NE(fwDynamicCast<rtBase>(o.get()), nullptr);

    EXPECT_EQ(fwRuntimeClass::FromName("rtderived"), nullptr); // names are exact
    EXPECT_EQ(fwRuntimeClass::FromName("nothing"), nullptr);
    EXPECT_EQ(rtAbstract::ThisClass()->CreateObject(), nullptr);
    EXPECT_STREQ(fwObject::ThisClass()->m_name, "CObject");

    // Registration keeps the order of the static initialisers; base before derived in this file.
    const auto& all = fwRuntimeClass::All();
    // Turns a class into its index in All(), so that the registration order can be compared as
    // numbers.
    auto pos = [&](const fwRuntimeClass* c) { return std::find(all.begin(), all.end(), c) - all.begin(); };
    EXPECT_LT(pos(rtBase::ThisClass()), pos(rtDerived::ThisClass()));
}
