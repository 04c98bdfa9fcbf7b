// The language of the interface: chosen from the locale variables as gettext reads them, and the
// English translation built into the program reaching Qt code and code without Qt alike.
#include "framework/uilanguage.h"
#include "text/uitext.h"

#include <gtest/gtest.h>

namespace {

struct LocaleCase {
    const char* language;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    UiLanguage expected;
};

constexpr UiLanguage zh = UiLanguage::Chinese;
constexpr UiLanguage en = UiLanguage::English;

TEST(UiLanguage, ChosenFromTheLocaleAsGettextReadsIt)
{
    const LocaleCase cases[] = {
        // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
        {nullptr, nullptr, nullptr, "zh_CN.UTF-8", zh},
        {nullptr, nullptr, nullptr, "zh_TW.UTF-8", zh},
        {nullptr, nullptr, nullptr, "zh_SG", zh},
        {nullptr, nullptr, nullptr, "zh", zh},
        {nullptr, nullptr, nullptr, "en_US.UTF-8", en},
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", en},
        {nullptr, nullptr, nullptr, "zu_ZA.UTF-8", en}, // starts with z, is not Chinese
        {nullptr, nullptr, nullptr, "zhx_XX", en},
        {nullptr, nullptr, nullptr, nullptr, en},
        {nullptr, nullptr, nullptr, "", en},
        {nullptr, nullptr, nullptr, "C.UTF-8", en},
        {nullptr, nullptr, nullptr, "POSIX", en},
        // LC_ALL before LC_MESSAGES before LANG; an empty one counts as unset.
        {nullptr, "en_GB.UTF-8", "zh_CN.UTF-8", "zh_CN.UTF-8", en},
        {nullptr, "zh_CN.UTF-8", "en_US.UTF-8", "en_US.UTF-8", zh},
        {nullptr, nullptr, "zh_CN.UTF-8", "en_US.UTF-8", zh},
        {nullptr, "", "", "zh_CN.UTF-8", zh},
        {nullptr, "C", nullptr, "zh_CN.UTF-8", en},
        // LANGUAGE: its first Chinese or English entry decides, others are skipped.
        {"en", nullptr, nullptr, "zh_CN.UTF-8", en},
        {"en_US:zh_CN", nullptr, nullptr, "zh_CN.UTF-8", en},
        {"zh_CN:en", nullptr, nullptr, "en_US.UTF-8", zh},
        {"fr:de:zh_CN", nullptr, nullptr, "en_US.UTF-8", zh},
        {"fr:de", nullptr, nullptr, "zh_CN.UTF-8", zh},
        {"fr:de", nullptr, nullptr, "en_US.UTF-8", en},
        {"", nullptr, nullptr, "zh_CN.UTF-8", zh},
        {"::en", nullptr, nullptr, "zh_CN.UTF-8", en},
        // ...but not under the C locale, where gettext ignores it.
        {"zh_CN", nullptr, nullptr, "C", en},
        {"zh_CN", "POSIX", nullptr, "zh_CN.UTF-8", en},
        {"zh_CN", nullptr, nullptr, nullptr, en},
    };
    for (const LocaleCase& c : cases) {
        UiLocaleVariables vars;
        vars.language = c.language;
        vars.lcAll = c.lcAll;
        vars.lcMessages = c.lcMessages;
        vars.lang = c.lang;
        EXPECT_EQ(ChooseUiLanguage(vars), c.expected)
            << "LANGUAGE=" << (c.language ? c.language : "(unset)") << " LC_ALL=" << (c.lcAll ? c.lcAll : "(unset)")
            << " LC_MESSAGES=" << (c.lcMessages ? c.lcMessages : "(unset)")
            << " LANG=" << (c.lang ? c.lang : "(unset)");
    }
}

// Installs English for one test and Chinese again after it.
class EnglishInstalled : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(InstallUiLanguage(UiLanguage::English)); }
    void TearDown() override { InstallUiLanguage(UiLanguage::Chinese); }
};

TEST_F(EnglishInstalled, QtCodeAndCodeWithoutQtSpeakEnglishThenChineseAgain)
{
    EXPECT_EQ(CurrentUiLanguage(), UiLanguage::English);
    EXPECT_EQ(Tr::tr("确定"), QStringLiteral("OK"));
    EXPECT_EQ(TrText(QT_TRANSLATE_NOOP("Tr", "取消")), "Cancel");
    // A text nobody translated stays as written.
    EXPECT_EQ(Tr::tr("没有这个文本"), QStringLiteral("没有这个文本"));

    InstallUiLanguage(UiLanguage::Chinese);
    EXPECT_EQ(CurrentUiLanguage(), UiLanguage::Chinese);
    EXPECT_EQ(Tr::tr("确定"), QStringLiteral("确定"));
    EXPECT_EQ(TrText("取消"), "取消");
}

TEST(UiText, ArgReplacesEveryPlaceholderOnce)
{
    EXPECT_EQ(ArgText("X 显示“%1”", ":0"), "X 显示“:0”");
    EXPECT_EQ(ArgText("%1 und %1", "a"), "a und a");
    EXPECT_EQ(ArgText("%1", "%1"), "%1"); // the argument is not searched again
    EXPECT_EQ(ArgText("no placeholder", "a"), "no placeholder");
}

} // namespace
