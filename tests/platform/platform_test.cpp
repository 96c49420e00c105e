/*
 * Checks platform behaviour in separate tests: how properties parse, when counted objects die,
 * when a service can be found and called, and how parameter blocks and cached parameters refuse
 * sizes that do not fit.
 */
#include <cutils/properties.h>
#include <gtest/gtest.h>
#include <standin/local_service.h>
#include <tavparamstorage/EffectParamParser.h>
#include <tavparamstorage/TavParamCache.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

using android::sp;
using tav::standin::IKsv;
using tav::standin::LocalService;

TEST(Properties, FallBackWhenUnsetOrNoNumber) {
    // The whole text must parse and fit: 3x has a trailing letter and 4294967296 is 2^32, so both
    // give the default.
    for (const auto& [text, number] : {std::pair{"", 7}, {"-3", -3}, {"0x10", 16}, {"3x", 7}, {"4294967296", 7}}) {
        property_set("test.number", text);
        EXPECT_EQ(property_get_int32("test.number", 7), number) << text;
    }
    char value[PROPERTY_VALUE_MAX];
    // The limit counts the terminating zero, so this text is one character too long and nothing is
    // stored.
    EXPECT_EQ(property_set("test.text", std::string(PROPERTY_VALUE_MAX, 'x').c_str()), -1);
    EXPECT_EQ(property_get("test.text", value, "none"), 4);
    EXPECT_STREQ(value, "none");
}

TEST(References, AWeakPointerDoesNotKeepItsObject) {
    sp<LocalService> first = new LocalService;
    const android::wp<LocalService> weak = first.get();
    sp<IKsv> second = weak.promote();
    first.clear();
    EXPECT_TRUE(weak.promote() != nullptr);
    second.clear();
    EXPECT_TRUE(weak.promote() == nullptr);
}

TEST(Service, IsFoundWhilePublishedAndFailsOnceDead) {
    EXPECT_TRUE(IKsv::tryGetService("default", false) == nullptr);
    const sp<LocalService> service = new LocalService;
    service->setValue("ADEV", 2);
    tav::standin::publishService(service);
    // The number is the key ADEV packed with its first letter in the highest byte: 0x41 is A.
    EXPECT_EQ(IKsv::tryGetService("default", false)->getValue(0x41444556).withDefault(-1), 2);
    service->die();
    EXPECT_TRUE(IKsv::tryGetService("default", false) == nullptr);
    EXPECT_EQ(service->getValue(0x41444556).withDefault(-1), -1);
}

TEST(ParameterBlocks, AreWalkedOnlyWhenWellFormed) {
    // Device 8 and two entries: id 100 with the values -1 and -2, then id 200 with none. The 8
    // words make 32 bytes.
    const std::vector<int32_t> block = {8, 2, 100, 2, -1, -2, 200, 0};
    EffectParamParser parser(block.data(), 32);
    std::vector<int32_t> seen = {static_cast<int32_t>(parser.device())};
    for (parser.begin(); parser.next();) {
        seen.push_back(parser.id());
        seen.insert(seen.end(), parser.values(), parser.values() + parser.count());
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{8, 100, -1, -2, 200}));

    for (uint32_t size = 0; size < 32; ++size) EXPECT_FALSE(EffectParamParser(block.data(), size).validate()) << size;
    // A negative entry count, a negative value count, and words left over after zero entries.
    for (const std::vector<int32_t>& bad : {std::vector{0, -1}, {0, 1, 100, -2}, {0, 0, 100, 0}}) {
        EffectParamParser refused(bad.data(), 4 * bad.size());
        EXPECT_FALSE(refused.validate() || refused.next());
    }
}

TEST(ParameterCache, GivesBackTheLastValuesIfTheyFit) {
    TavParamCache cache;
    int32_t values[] = {1, 2, 3};
    cache.set(5, values, 3);
    cache.set(5, values + 1, 2);
    int32_t count = 1;
    EXPECT_EQ(cache.get(6, values, &count), -ENOENT);
    // The refusal also writes the needed size, 2, into count, which is why the same call then
    // succeeds.
    EXPECT_EQ(cache.get(5, values, &count), -EINVAL);
    EXPECT_EQ(cache.get(5, values, &count), 0);
    EXPECT_EQ(std::vector(values, values + count), (std::vector{2, 3}));
}

}  // namespace
