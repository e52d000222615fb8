#include "fwTestClasses.h"
#include "platform/fw/fwException.h"
#include "tests/support/kfxArchiveBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

FW_IMPLEMENT_SERIAL(fwtShape, fwObject, 1)
FW_IMPLEMENT_SERIAL(fwtCircle, fwtShape, 1)
FW_IMPLEMENT_SERIAL(fwtOther, fwObject, 1)
FW_IMPLEMENT_SERIAL(fwtHolder, fwObject, 1)

namespace {

using kfxArchiveBytes::Bytes;

using kfxArchiveBytes::Store;

Bytes Hex(const std::string& hex)
{
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

Bytes Prefix(const Bytes& b, size_t n)
{
    return Bytes(b.begin(), b.begin() + std::min(n, b.size()));
}

TEST(fwArchiveText, GoldenBytes)
{
    EXPECT_EQ(Store([](fwArchive& ar) { ar << QString(); }), Hex("FF FE FF 00"));
    EXPECT_EQ(Store([](fwArchive& ar) { ar << QStringLiteral("Ab"); }), Hex("FF FE FF 02 41 00 62 00"));

    const Bytes b300 = Store([](fwArchive& ar) { ar << QString(300, QChar(u'x')); });
    ASSERT_EQ(b300.size(), 6u + 600u);
    EXPECT_EQ(Prefix(b300, 6), Hex("FF FE FF FF 2C 01"));

    // The length prefix changes form at 255 and at 65534 characters.
    EXPECT_EQ(Prefix(Store([](fwArchive& ar) { ar << QString(254, QChar(u'a')); }), 4), Hex("FF FE FF FE"));
    EXPECT_EQ(Prefix(Store([](fwArchive& ar) { ar << QString(255, QChar(u'a')); }), 6), Hex("FF FE FF FF FF 00"));
    EXPECT_EQ(Prefix(Store([](fwArchive& ar) { ar << QString(65533, QChar(u'a')); }), 6), Hex("FF FE FF FF FD FF"));
    EXPECT_EQ(Prefix(Store([](fwArchive& ar) { ar << QString(65534, QChar(u'a')); }), 10),
              Hex("FF FE FF FF FF FF FE FF 00 00"));
}

TEST(fwArchiveText, RoundTripsEveryLengthForm)
{
    for (int n : {0, 1, 254, 255, 256, 65533, 65534, 65535, 70000}) {
        QString text;
        for (int i = 0; i < n; ++i)
            text.append(QChar(char16_t(0x41 + i % 26 + (i % 7 == 0 ? 0x3B1 - 0x41 : 0))));
        fwMemFile file(Store([&](fwArchive& ar) { ar << text << int32_t(7); }));
        fwArchive ar(&file, fwArchive::load);
        QString back;
        int32_t tail = 0;
        ar >> back >> tail;
        EXPECT_EQ(back, text) << n;
        EXPECT_EQ(tail, 7) << n;
    }
}

TEST(fwArchiveText, ReadsTheEightBitForm)
{
    struct Case
    {
        Bytes bytes;
        QString expected;
    };
    const Case cases[] = {
        {Hex("03 41 42 43"), QStringLiteral("ABC")},
        {Hex("00"), QString()},
        {Hex("02 C3 A9"), QString(QChar(0xE9))},                         // valid UTF-8
        {Hex("03 80 E9 9F"), QString::fromUtf16(u"\u20AC\u00E9\u0178")}, // Windows-1252
        {Hex("FF 03 00 41 42 43"), QStringLiteral("ABC")},               // word length
    };
    for (const Case& c : cases) {
        fwMemFile file(c.bytes);
        fwArchive ar(&file, fwArchive::load);
        EXPECT_EQ(ar.ReadString(), c.expected);
        EXPECT_TRUE(ar.AtEnd());
    }
}

TEST(fwArchivePrimitives, LittleEndianAndBoolAndUuid)
{
    UUID id{0x04030201, 0x0605, 0x0807, {9, 10, 11, 12, 13, 14, 15, 16}};
    const Bytes b =
        Store([&](fwArchive& ar) { ar << int32_t(-2) << uint16_t(0x1234) << 1.0 << 1.5f << true << false << id; });
    EXPECT_EQ(b, Hex("FE FF FF FF 34 12 00 00 00 00 00 00 F0 3F 00 00 C0 3F 01 00"
                     "01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10"));

    fwMemFile file(Hex("07 00"));
    fwArchive ar(&file, fwArchive::load);
    EXPECT_TRUE(ar.ReadBool()); // any non-zero byte is true
    EXPECT_FALSE(ar.ReadBool());
}

TEST(fwArchivePrimitives, Counts)
{
    EXPECT_EQ(Store([](fwArchive& ar) { ar.WriteCount(3); }), Hex("03 00"));
    EXPECT_EQ(Store([](fwArchive& ar) { ar.WriteCount(0xFFFE); }), Hex("FE FF"));
    EXPECT_EQ(Store([](fwArchive& ar) { ar.WriteCount(0xFFFF); }), Hex("FF FF FF FF 00 00"));
    EXPECT_EQ(Store([](fwArchive& ar) { ar.WriteCount(70000); }), Hex("FF FF 70 11 01 00"));
    for (uint32_t n : {0u, 3u, 0xFFFEu, 0xFFFFu, 70000u}) {
        fwMemFile file(Store([&](fwArchive& ar) { ar.WriteCount(n); }));
        fwArchive ar(&file, fwArchive::load);
        EXPECT_EQ(ar.ReadCount(), n);
    }
}

TEST(fwArchiveObjects, ClassRecordThenClassReference)
{
    fwtShape a, b;
    a.value = 5;
    b.value = 6;
    const Bytes bytes = Store([&](fwArchive& ar) {
        ar.WriteObject(&a);
        ar.WriteObject(&b);
        ar.WriteObject(&a);
        ar.WriteObject(nullptr);
    });
    EXPECT_EQ(bytes, Hex("FF FF 01 00 08 00 66 77 74 53 68 61 70 65 05 00 00 00" // class 1, object 2
                         "01 80 06 00 00 00"                                     // class ref 1, object 3
                         "02 00"                                                 // object 2 again
                         "00 00"));                                              // null

    fwMemFile file(bytes);
    fwArchive ar(&file, fwArchive::load);
    std::unique_ptr<fwtShape> ra(ar.ReadObjectOf<fwtShape>());
    EXPECT_TRUE(ar.LastObjectWasNew());
    std::unique_ptr<fwtShape> rb(ar.ReadObjectOf<fwtShape>());
    fwtShape* again = ar.ReadObjectOf<fwtShape>();
    EXPECT_FALSE(ar.LastObjectWasNew());
    EXPECT_EQ(ar.ReadObjectOf<fwtShape>(), nullptr);
    EXPECT_FALSE(ar.LastObjectWasNew());
    EXPECT_EQ(ra->value, 5);
    EXPECT_EQ(rb->value, 6);
    EXPECT_EQ(again, ra.get());
}

// Objects only their caller's record holds, written without entering the table: the very bytes WriteObject
// gives them, with the numbering unbroken for the back-references that follow, what they hold entered as ever,
// and the class records shared with entered objects of the class.
TEST(fwArchiveObjects, OwnedWritesAreThoseOfNewObjects)
{
    fwtShape a, b, c, held;
    a.value = 1;
    b.value = 2;
    c.value = 3;
    held.value = 4;
    fwtHolder holder;
    holder.items = {&held, &held};
    auto write = [&](bool owned) {
        return Store([&](fwArchive& ar) {
            auto put = [&](const fwObject* o) { owned ? ar.WriteOwnedObject(o) : ar.WriteObject(o); };
            ar.WriteObject(&a);
            put(&b);
            put(nullptr);
            put(&holder);
            ar.WriteObject(&c);
            ar.WriteObject(&a);
            ar.WriteObject(&held);
            ar.WriteObject(&c);
        });
    };
    const Bytes owned = write(true);
    EXPECT_EQ(owned, write(false));

    fwMemFile file(owned);
    fwArchive ar(&file, fwArchive::load);
    std::unique_ptr<fwtShape> ra(ar.ReadObjectOf<fwtShape>());
    std::unique_ptr<fwtShape> rb(ar.ReadObjectOf<fwtShape>());
    EXPECT_EQ(ar.ReadObjectOf<fwtShape>(), nullptr);
    std::unique_ptr<fwtHolder> rh(ar.ReadObjectOf<fwtHolder>());
    std::unique_ptr<fwtShape> rc(ar.ReadObjectOf<fwtShape>());
    EXPECT_EQ(ar.ReadObjectOf<fwtShape>(), ra.get());
    ASSERT_TRUE(rh && rh->items.size() == 2);
    EXPECT_EQ(ar.ReadObject(fwObject::ThisClass()), rh->items[0]);
    EXPECT_EQ(ar.ReadObjectOf<fwtShape>(), rc.get());
    EXPECT_EQ(rb->value, 2);
    EXPECT_EQ(rc->value, 3);
    EXPECT_EQ(static_cast<fwtShape*>(rh->items[1])->value, 4);

    // Not entered: writing it again gives a whole new object, not a reference.
    const Bytes twice = Store([&](fwArchive& w) {
        w.WriteOwnedObject(&b);
        w.WriteObject(&b);
    });
    fwtShape bCopy;
    bCopy.value = b.value;
    EXPECT_EQ(twice, Store([&](fwArchive& w) {
                  w.WriteObject(&b);
                  w.WriteObject(&bCopy);
              }));
}

// An object shared in memory, written unshared by each of its owners: the bytes of distinct objects of equal
// content, nested objects included, which read back as distinct objects. The numbering goes on unbroken, so a
// back-reference to an object written outside stays right, and the object forgotten is written whole again.
TEST(fwArchiveObjects, UnsharedWritesAreThoseOfDistinctObjects)
{
    fwtShape inner, innerCopy, innerThird, outside;
    inner.value = innerCopy.value = innerThird.value = 7;
    outside.value = 9;
    fwtHolder shared, copy, third;
    shared.items = {&inner, &inner};
    copy.items = {&innerCopy, &innerCopy};
    third.items = {&innerThird, &innerThird};
    const Bytes unshared = Store([&](fwArchive& ar) {
        ar.WriteObject(&outside);
        ar.WriteObjectUnshared(&shared);
        ar.WriteObjectUnshared(&shared);
        ar.WriteObject(&outside);
        ar.WriteObject(&shared);
    });
    const Bytes distinct = Store([&](fwArchive& ar) {
        ar.WriteObject(&outside);
        ar.WriteObject(&shared);
        ar.WriteObject(&copy);
        ar.WriteObject(&outside);
        ar.WriteObject(&third);
    });
    EXPECT_EQ(unshared, distinct);

    fwMemFile file(unshared);
    fwArchive ar(&file, fwArchive::load);
    std::unique_ptr<fwtShape> first(ar.ReadObjectOf<fwtShape>());
    std::unique_ptr<fwtHolder> a(ar.ReadObjectOf<fwtHolder>());
    std::unique_ptr<fwtHolder> b(ar.ReadObjectOf<fwtHolder>());
    EXPECT_EQ(ar.ReadObjectOf<fwtShape>(), first.get());
    std::unique_ptr<fwtHolder> c(ar.ReadObjectOf<fwtHolder>());
    EXPECT_TRUE(ar.LastObjectWasNew());
    ASSERT_TRUE(a && b && a->items.size() == 2 && b->items.size() == 2);
    EXPECT_EQ(a->items[0], a->items[1]); // within one write a shared object stays one
    EXPECT_NE(a->items[0], b->items[0]);
    EXPECT_EQ(static_cast<fwtShape*>(b->items[0])->value, 7);
}

// Thousands of objects side by side in memory (their numbers crowd into neighbouring slots of the writer's
// table), a third of them written unshared and so forgotten again: the others' back-references still find them,
// and a forgotten one written again is a new object.
TEST(fwArchiveObjects, ForgottenObjectsLeaveTheOthersFound)
{
    std::vector<fwtShape> shapes(3000);
    for (size_t i = 0; i < shapes.size(); ++i)
        shapes[i].value = int(i);
    const Bytes bytes = Store([&](fwArchive& ar) {
        for (size_t i = 0; i < shapes.size(); ++i) {
            if (i % 3 == 1)
                ar.WriteObjectUnshared(&shapes[i]);
            ar.WriteObject(&shapes[i]);
        }
        for (const fwtShape& shape : shapes)
            ar.WriteObject(&shape);
    });
    fwMemFile file(bytes);
    fwArchive ar(&file, fwArchive::load);
    std::vector<std::unique_ptr<fwtShape>> owned;
    std::vector<fwtShape*> first(shapes.size());
    for (size_t i = 0; i < shapes.size(); ++i) {
        if (i % 3 == 1) {
            owned.emplace_back(ar.ReadObjectOf<fwtShape>());
            ASSERT_TRUE(owned.back() && ar.LastObjectWasNew()) << i;
            EXPECT_EQ(owned.back()->value, int(i));
        }
        owned.emplace_back(ar.ReadObjectOf<fwtShape>());
        ASSERT_TRUE(owned.back() && ar.LastObjectWasNew()) << i;
        EXPECT_EQ(owned.back()->value, int(i));
        first[i] = owned.back().get();
    }
    for (size_t i = 0; i < shapes.size(); ++i) {
        fwtShape* again = ar.ReadObjectOf<fwtShape>();
        ASSERT_EQ(again, first[i]) << i;
        EXPECT_FALSE(ar.LastObjectWasNew());
    }
}

TEST(fwArchiveObjects, DerivedClassReadAsItsBase)
{
    fwtCircle c;
    c.value = 2;
    c.radius = 2.5;
    fwMemFile file(Store([&](fwArchive& ar) { ar.WriteObject(&c); }));
    fwArchive ar(&file, fwArchive::load);
    std::unique_ptr<fwtShape> s(ar.ReadObjectOf<fwtShape>());
    ASSERT_TRUE(s);
    auto* back = fwDynamicCast<fwtCircle>(s.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->radius, 2.5);
    EXPECT_EQ(back->value, 2);
}

// 40,000 objects of two classes, then objects and a class first seen past number 0x7FFE: every reference
// beyond that number takes the 0x7FFF escape with a dword, and everything reads back.
TEST(fwArchiveObjects, BigIndexEscapeRoundTrip)
{
    fwtHolder holder;
    std::vector<std::unique_ptr<fwObject>> owned;
    for (int i = 0; i < 40000; ++i) {
        if (i % 2) {
            auto c = std::make_unique<fwtCircle>();
            c->value = i;
            c->radius = i * 0.5;
            holder.items.push_back(c.get());
            owned.push_back(std::move(c));
        } else {
            auto s = std::make_unique<fwtShape>();
            s->value = i;
            holder.items.push_back(s.get());
            owned.push_back(std::move(s));
        }
    }
    auto late1 = std::make_unique<fwtOther>();
    auto late2 = std::make_unique<fwtOther>();
    holder.items.push_back(late1.get());        // new class numbered past 0x7FFE
    holder.items.push_back(late2.get());        // its class reference takes the big form
    holder.items.push_back(owned[5].get());     // small back-reference
    holder.items.push_back(owned[39990].get()); // big back-reference

    const Bytes bytes = Store([&](fwArchive& ar) { ar.WriteObject(&holder); });

    // Numbers: holder class 1, holder 2, shape class 3, first shape 4, circle class 5, first circle 6, then
    // one number per object: item i (i >= 1) is number i + 5.
    const size_t total = 40000 + 5;
    const uint32_t otherClass = uint32_t(total);
    const uint32_t late1Number = otherClass + 1;
    const uint32_t late2Number = late1Number + 1;
    ASSERT_GT(late1Number, 0x7FFEu);
    // The tail: ... late1 (new class record), late2 (big class ref), ref to item 5 (number 10), ref to
    // item 39990 (number 39995).
    auto tail = [&](size_t n) { return Bytes(bytes.end() - n, bytes.end()); };
    Bytes expectedTail = Hex("FF FF 7F 00 00 00 0A 00 FF 7F 3B 9C 00 00");
    const uint32_t bigClass = 0x80000000u | otherClass;
    expectedTail[2] = uint8_t(bigClass);
    expectedTail[3] = uint8_t(bigClass >> 8);
    expectedTail[4] = uint8_t(bigClass >> 16);
    expectedTail[5] = uint8_t(bigClass >> 24);
    expectedTail[0] = 0xFF;
    expectedTail[1] = 0x7F;
    EXPECT_EQ(tail(14), expectedTail);
    EXPECT_EQ(late2Number, otherClass + 2);

    fwMemFile file(bytes);
    fwArchive ar(&file, fwArchive::load);
    std::unique_ptr<fwtHolder> back(ar.ReadObjectOf<fwtHolder>());
    ASSERT_EQ(back->items.size(), holder.items.size());
    for (int i = 0; i < 40000; ++i) {
        auto* s = fwDynamicCast<fwtShape>(back->items[i]);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->value, i);
        ASSERT_EQ(fwDynamicCast<fwtCircle>(s) != nullptr, i % 2 == 1);
    }
    EXPECT_NE(fwDynamicCast<fwtOther>(back->items[40000]), nullptr);
    EXPECT_NE(fwDynamicCast<fwtOther>(back->items[40001]), nullptr);
    EXPECT_NE(back->items[40000], back->items[40001]);
    EXPECT_EQ(back->items[40002], back->items[5]);
    EXPECT_EQ(back->items[40003], back->items[39990]);
    EXPECT_TRUE(ar.AtEnd());
}

// The writer's table of numbers over objects packed side by side (an array, one object every 16 bytes), objects
// of the heap and objects far apart: every reference written again comes back as the object first read.
TEST(fwArchiveObjects, BackReferencesOverPackedAndScatteredObjects)
{
    std::vector<fwtShape> packed(30000);
    std::vector<std::unique_ptr<fwtCircle>> heap;
    std::vector<fwObject*> firsts;
    for (size_t i = 0; i < packed.size(); ++i) {
        packed[i].value = int32_t(i);
        firsts.push_back(&packed[i]);
        if (i % 3 == 0) {
            heap.push_back(std::make_unique<fwtCircle>());
            heap.back()->value = -int32_t(i);
            firsts.push_back(heap.back().get());
        }
    }
    std::vector<std::unique_ptr<std::vector<fwtShape>>> far; // blocks of their own, megabytes apart
    for (int k = 0; k < 8; ++k) {
        far.push_back(std::make_unique<std::vector<fwtShape>>(300));
        for (fwtShape& s : *far.back())
            firsts.push_back(&s);
    }
    fwtHolder holder;
    holder.items = firsts;
    std::vector<size_t> firstIndex(firsts.size());
    for (size_t i = 0; i < firsts.size(); ++i)
        firstIndex[i] = i;
    for (size_t step = 0, i = firsts.size() - 1; step < 20000; ++step, i = (i * 7919 + 13) % firsts.size()) {
        holder.items.push_back(firsts[i]);
        firstIndex.push_back(i);
    }
    const Bytes bytes = Store([&](fwArchive& ar) { ar.WriteObject(&holder); });

    fwMemFile file(bytes);
    fwArchive ar(&file, fwArchive::load);
    std::unique_ptr<fwtHolder> back(ar.ReadObjectOf<fwtHolder>());
    back->owns = true;
    ASSERT_EQ(back->items.size(), holder.items.size());
    for (size_t i = 0; i < back->items.size(); ++i)
        ASSERT_EQ(back->items[i], back->items[firstIndex[i]]) << i;
    std::set<fwObject*> distinct(back->items.begin(), back->items.end());
    EXPECT_EQ(distinct.size(), firsts.size());
    EXPECT_NE(fwDynamicCast<fwtCircle>(back->items[1]), nullptr); // the first heap object
    EXPECT_EQ(fwDynamicCast<fwtShape>(back->items[2])->value, 1);
    EXPECT_TRUE(ar.AtEnd());
}

std::string ReadError(const Bytes& bytes, const fwRuntimeClass* expected, fwArchiveException::Cause* cause = nullptr)
{
    fwMemFile file(bytes);
    fwArchive ar(&file, fwArchive::load);
    try {
        for (int i = 0; i < 4; ++i) {
            std::unique_ptr<fwObject> o(ar.ReadObject(expected));
            if (ar.AtEnd())
                return "no error";
        }
    } catch (const fwArchiveException& e) {
        if (cause)
            *cause = e.GetCause();
        return e.what();
    } catch (const fwException& e) {
        return e.what();
    }
    return "no error";
}

TEST(fwArchiveObjects, MalformedInputIsAnArchiveError)
{
    const Bytes good = Store([](fwArchive& ar) {
        fwtShape s;
        s.value = 1;
        ar.WriteObject(&s);
    });
    struct Case
    {
        const char* what;
        Bytes bytes;
        const fwRuntimeClass* expected;
        fwArchiveException::Cause cause;
    };
    Bytes wrongSchema = good;
    wrongSchema[2] = 2;
    Bytes unknown = good;
    unknown[6] = 'X';
    const Case cases[] = {
        {"truncated tag", Hex("FF"), fwObject::ThisClass(), fwArchiveException::endOfFile},
        {"truncated data", Prefix(good, good.size() - 1), fwObject::ThisClass(), fwArchiveException::endOfFile},
        {"truncated name", Prefix(good, 9), fwObject::ThisClass(), fwArchiveException::endOfFile},
        {"wrong schema", wrongSchema, fwObject::ThisClass(), fwArchiveException::badSchema},
        {"unknown class", unknown, fwObject::ThisClass(), fwArchiveException::badClass},
        {"wrong base", good, fwtOther::ThisClass(), fwArchiveException::badClass},
        {"derived expected", good, fwtCircle::ThisClass(), fwArchiveException::badClass},
        {"name too long", Hex("FF FF 01 00 40 00"), fwObject::ThisClass(), fwArchiveException::badClass},
        {"back reference not yet read", Hex("05 00"), fwObject::ThisClass(), fwArchiveException::badIndex},
        {"class reference not yet read", Hex("03 80"), fwObject::ThisClass(), fwArchiveException::badIndex},
        {"big back reference", Hex("FF 7F 00 00 01 00"), fwObject::ThisClass(), fwArchiveException::badIndex},
        {"big class reference", Hex("FF 7F 09 00 00 80"), fwObject::ThisClass(), fwArchiveException::badIndex},
        {"class cannot be created", Hex("FF FF FF FF 07 00 43 4F 62 6A 65 63 74"), fwObject::ThisClass(),
         fwArchiveException::badClass},
    };
    for (const Case& c : cases) {
        fwArchiveException::Cause cause = fwArchiveException::generic;
        const std::string err = ReadError(c.bytes, c.expected, &cause);
        EXPECT_NE(err, "no error") << c.what;
        EXPECT_EQ(cause, c.cause) << c.what << ": " << err;
    }
    // A reference to a class number read as an object, and a back reference to a class number.
    Bytes classAsObject = good;
    classAsObject.insert(classAsObject.end(), {0x01, 0x00});
    EXPECT_NE(ReadError(classAsObject, fwObject::ThisClass()), "no error");
}

TEST(fwArchiveObjects, AHugeCountOrTextFailsBeforeAllocating)
{
    // A holder announcing 4 billion items in 10 bytes.
    Bytes holder = Store([](fwArchive& ar) {
        fwtHolder h;
        ar.WriteObject(&h);
    });
    holder.erase(holder.end() - 2, holder.end());
    holder.insert(holder.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    fwArchiveException::Cause cause = fwArchiveException::generic;
    ReadError(holder, fwObject::ThisClass(), &cause);
    EXPECT_EQ(cause, fwArchiveException::endOfFile);

    for (const Bytes& text :
         {Hex("FF FE FF FF FF FF FF FF FF 7F 41 00"), Hex("FF FE FF 05 41 00"), Hex("FF 10 00 41")}) {
        fwMemFile file(text);
        fwArchive ar(&file, fwArchive::load);
        EXPECT_THROW(ar.ReadString(), fwArchiveException);
    }
}

TEST(fwArchiveObjects, DeepNestingIsRefused)
{
    // Each holder holds the next: far more levels than the archive accepts.
    Bytes bytes;
    const Bytes first = Store([](fwArchive& ar) {
        fwtHolder h;
        ar.WriteObject(&h);
    }); // FF FF 01 00 09 00 "fwtHolder" 00 00
    Bytes head(first.begin(), first.end() - 2);
    bytes = head;
    bytes.insert(bytes.end(), {0x01, 0x00}); // count 1
    for (int i = 0; i < 100000; ++i)
        bytes.insert(bytes.end(), {0x01, 0x80, 0x01, 0x00}); // class ref, count 1
    fwArchiveException::Cause cause = fwArchiveException::generic;
    ReadError(bytes, fwObject::ThisClass(), &cause);
    EXPECT_EQ(cause, fwArchiveException::tooDeep);
}

TEST(fwArchiveObjects, FailedReadLeavesArchiveUnusable)
{
    Bytes bytes = Hex("FF FF 01 00 08 00 66 77 74 53 68 61 70 65 01 00"); // shape with truncated value
    fwMemFile file(bytes);
    fwArchive ar(&file, fwArchive::load);
    EXPECT_THROW(ar.ReadObject(fwObject::ThisClass()), fwArchiveException);
    EXPECT_THROW(ar.ReadObject(fwObject::ThisClass()), fwArchiveException);
}

TEST(fwArchiveObjects, WritingAnUnregisteredOrAbstractClassFails)
{
    class Local : public fwObject
    {
    };
    Local l;
    fwMemFile file;
    fwArchive ar(&file, fwArchive::store);
    EXPECT_THROW(ar.WriteObject(&l), fwArchiveException);
}

TEST(fwArchiveStream, LargeDataThroughTheBufferAndDiskFile)
{
    const std::string path = std::string(std::getenv("KFX_TEST_HOME")) + "/big.bin";
    {
        fwDiskFile f;
        ASSERT_TRUE(f.Open(path, fwDiskFile::modeCreate));
        fwArchive ar(&f, fwArchive::store);
        for (int i = 0; i < 100000; ++i)
            ar << int32_t(i);
        std::vector<uint8_t> block(10000, 0xAB);
        ar.Write(block.data(), block.size());
        ar.Close();
    }
    fwDiskFile f;
    ASSERT_TRUE(f.Open(path, fwDiskFile::modeRead));
    EXPECT_EQ(f.GetLength(), 400000u + 10000u);
    fwArchive ar(&f, fwArchive::load);
    for (int i = 0; i < 100000; ++i)
        ASSERT_EQ(ar.ReadInt32(), i);
    std::vector<uint8_t> block(10000);
    ar.Read(block.data(), block.size());
    EXPECT_EQ(block[9999], 0xAB);
    EXPECT_TRUE(ar.AtEnd());
    EXPECT_THROW(ar.ReadInt32(), fwArchiveException);
}

// A memory file that keeps the size of every write it is given.
class fwtWriteSizes : public fwMemFile
{
public:
    void Write(const void* buf, size_t n) override
    {
        sizes.push_back(n);
        fwMemFile::Write(buf, n);
    }
    std::vector<size_t> sizes;
};

// A storing archive that grows its buffer writes the bytes of one with a fixed buffer, whatever the mix of small
// values and blocks below, at and above the buffer's first size: its writes to the file grow to the largest
// buffer it may take and no further, a small archive keeps its first buffer, and a block of at least the first
// size goes to the file in one write of its own.
TEST(fwArchiveStream, AGrowingBufferWritesTheSameBytesInFewerWrites)
{
    constexpr size_t kFirst = 4096;
    std::vector<uint8_t> block(3 * kFirst + 5);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = uint8_t(i * 7 + 3);
    // `rounds` values and blocks; with `blocks` false only small values, which fill the buffer time after time.
    const auto body = [&](fwArchive& ar, int rounds, bool blocks) {
        uint32_t seed = 12345;
        for (int i = 0; i < rounds; ++i) {
            seed = seed * 1664525u + 1013904223u;
            switch (blocks ? seed >> 29 : 7) {
            case 0:
                ar.Write(block.data(), kFirst - 1 - (seed >> 20) % 64); // just below the first size
                break;
            case 1:
                ar.Write(block.data(), kFirst + (seed >> 20) % 3); // at or just above it
                break;
            case 2:
                ar.Write(block.data(), block.size());
                break;
            default:
                ar << int32_t(seed) << QStringLiteral("ab") << 1.5;
            }
        }
        ar.Close();
    };
    const std::pair<int, bool> cases[] = {{3, true}, {40, true}, {3000, true}, {60000, false}};
    for (const auto& [rounds, blocks] : cases) {
        fwtWriteSizes fixed;
        {
            fwArchive ar(&fixed, fwArchive::store, kFirst);
            body(ar, rounds, blocks);
        }
        for (const size_t growTo : {size_t(0), kFirst, 3 * kFirst, 64 * kFirst}) {
            fwtWriteSizes grown;
            {
                fwArchive ar(&grown, fwArchive::store, kFirst, growTo);
                body(ar, rounds, blocks);
            }
            ASSERT_EQ(grown.Data(), fixed.Data()) << rounds << " " << growTo;
            EXPECT_LE(grown.sizes.size(), fixed.sizes.size());
            const size_t largestBuffer = std::max(kFirst, growTo);
            for (size_t n : grown.sizes)
                EXPECT_TRUE(n <= largestBuffer || (n >= kFirst && n <= kFirst + 2) || n == block.size()) << n;
            if (!blocks && growTo == 64 * kFirst) {
                EXPECT_LT(grown.sizes.size(), fixed.sizes.size() / 10);
                EXPECT_EQ(*std::max_element(grown.sizes.begin(), grown.sizes.end()), largestBuffer);
            }
        }
    }
    // Loading takes no growth: the same reads as ever.
    fwMemFile file(std::vector<uint8_t>(10 * kFirst, 1));
    fwArchive ar(&file, fwArchive::load, kFirst, 64 * kFirst);
    std::vector<uint8_t> back(10 * kFirst);
    ar.Read(back.data(), back.size());
    EXPECT_TRUE(ar.AtEnd());
}

} // namespace
