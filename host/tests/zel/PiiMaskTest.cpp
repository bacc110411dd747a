#include <kyr/StringUtils.h>
#include <zel/ZelLog.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace {

struct Case {
    std::string text;
    std::string masked;
};

void expectMasked(const std::vector<Case>& cases) {
    for (const auto& [text, masked] : cases) {
        EXPECT_EQ(ZelLogger_replacePIIData(text), masked) << "from: " << text;
        EXPECT_EQ(ZelLogger_replacePIIData(masked), masked) << "not idempotent for: " << text;
        EXPECT_TRUE(text == masked || ZelLogger_mayHoldPIIData(KyrCoreUtils::toWideString(text))) << text;
    }
}

TEST(PersonalDataMask, HidesTheLocalPartOfMailAddresses) {
    expectMasked({
        {"john.doe@example.com", "<user>@example.com"},
        {"mailto:john@example.com", "mailto:<user>@example.com"},
        {"From: \"Doe\" <john+tag@example.com>, a_b%c@h", "From: \"Doe\" <<user>@example.com>, <user>@h"},
        {"user=o'brien@example.com;", "user=<user>@example.com;"},
        {"j\xC3\xB6rg@b\xC3\xBC"
         "cher.example",
         "<user>@b\xC3\xBC"
         "cher.example"},
        {"a@b@c", "<user>@<user>@c"},
        {"john@[2001:db8::1]", "<user>@[2001:db8::1]"},
        {"https://example.com/?mail=john@example.org&x=1", "https://example.com/?mail=<user>@example.org&x=1"},
        {"+4989123456@example.com", "<user>@example.com"},
    });
}

TEST(PersonalDataMask, IsNotNeededForHostsNumbersAndPaths) {
    for (const std::wstring text : {L"", L"true", L"5060", L"proxy.example.com:8443", L"https://example.com:8443/path",
                                    L"C:\\Program Files\\Lumora", L"/etc/lumora", L"xtel", L"sip", L"a:"}) {
        EXPECT_FALSE(ZelLogger_mayHoldPIIData(text)) << KyrCoreUtils::toString(text);
    }
}

TEST(PersonalDataMask, IsNeededForPersonalDataAtAnyPositionOfALongText) {
    for (const std::size_t place : {0U, 60U, 63U, 64U, 65U, 127U, 128U, 1000U}) {
        const std::wstring before(place, L'x');
        EXPECT_TRUE(ZelLogger_mayHoldPIIData(before + L"john@example.com")) << place;
        EXPECT_TRUE(ZelLogger_mayHoldPIIData(before + L"sip:john@example.com")) << place;
        EXPECT_TRUE(ZelLogger_mayHoldPIIData(before + L"/home/john")) << place;
        EXPECT_FALSE(ZelLogger_mayHoldPIIData(before + L":/\\" + before)) << place;
    }
    EXPECT_FALSE(ZelLogger_mayHoldPIIData(L"\u0140\u4E40")) << "the low bytes are those of an at sign";
}

TEST(PersonalDataMask, LeavesAtSignsWithoutAnAddressUnchanged) {
    for (const std::string text : {"@example.com", "john@", "5 @ 3", "a @b", "@", "@@", "<@h"}) {
        EXPECT_EQ(ZelLogger_replacePIIData(text), text);
    }
}

TEST(PersonalDataMask, HidesSipUsers) {
    expectMasked({
        {"sip:john@example.com", "sip:<user>@example.com"},
        {"SIPS:John.Doe@example.com;transport=tls", "SIPS:<user>@example.com;transport=tls"},
        {"sip:john:secret@example.com", "sip:<user>:<password>@example.com"},
        {"<sip:1001@10.0.0.1:5060>", "<sip:<user>@10.0.0.1:5060>"},
        {"sip:a=b&c$d/e?f;g@h", "sip:<user>@h"},
        {"sip:1001", "sip:<user>"},
        {"sip:+498912", "sip:<user>"},
        {"to=sip:john", "to=sip:<user>"},
    });
}

TEST(PersonalDataMask, KeepsSipHosts) {
    for (const std::string text : {"sip:example.com", "sip:10.0.0.1:5060", "sip:proxy:5060", "sip:localhost",
                                   "sip:", "sip: on", "gossip:rumour", "sip:[2001:db8::1]", "sip:@example.com"}) {
        EXPECT_EQ(ZelLogger_replacePIIData(text), text);
    }
}

TEST(PersonalDataMask, HidesTelephoneUsers) {
    expectMasked({
        {"tel:123", "tel:<number>"},
        {"TEL:+49-89-123;phone-context=example.com", "TEL:<number>;phone-context=example.com"},
        {"tel://0891234", "tel://<number>"},
        {"tel:123@example.com", "tel:<number>@example.com"},
    });
    for (const std::string text : {"hotel:5", "tel:", "tel: 5", "tel:-"}) {
        EXPECT_EQ(ZelLogger_replacePIIData(text), text);
    }
}

TEST(PersonalDataMask, HidesInternationalNumbersOfEightOrMoreDigits) {
    expectMasked({
        {"+12345678", "<number>"},
        {"call +49 (89) 1234-567 now", "call <number> now"},
        {"+49.89.1234567", "<number>"},
        {"x+49/89/1234567y", "x<number>y"},
        {"+12345678+12345678", "<number><number>"},
    });
    for (const std::string text : {"+1234567", "12345678", "1+1", "a+b", "2024-01-01T10:00:00+01:00",
                                   "+192.168.100.200", "+", "++", "+1     2345678"}) {
        EXPECT_EQ(ZelLogger_replacePIIData(text), text);
    }
}

TEST(PersonalDataMask, HidesUserAndPasswordOfUrls) {
    expectMasked({
        {"https://john:secret@example.com:8443/x", "https://<user>:<password>@example.com:8443/x"},
        {"ftp://john@example.com", "ftp://<user>@example.com"},
        {"http://john:p@ss@example.com/", "http://<user>:<password>@example.com/"},
        {"http://:secret@h", "http://<user>:<password>@h"},
        {"http://john:se<cret@h", "http://john:se<<user>@h"},
        {"ldap://a:b@h1 ldap://c:d@h2", "ldap://<user>:<password>@h1 ldap://<user>:<password>@h2"},
    });
}

TEST(PersonalDataMask, HidesTheUsersFolderInHomePaths) {
    expectMasked({
        {"/home/john/.config", "/home/<user>/.config"},
        {"/home/john", "/home/<user>"},
        {"/Users/john doe", "/Users/<user> doe"},
        {"C:\\Users\\John Doe\\AppData", "C:\\Users\\<user>\\AppData"},
        {"C:\\Users\\John went away", "C:\\Users\\<user> went away"},
        {"c:/users/john/x", "c:/users/<user>/x"},
        {"\"C:\\\\Users\\\\john\\\\x\"", "\"C:\\\\Users\\\\<user>\\\\x\""},
        {"C:\\Documents and Settings\\john\\x", "C:\\Documents and Settings\\<user>\\x"},
        {"file:///home/john/x", "file:///home/<user>/x"},
        {"PATH=/home/john:/home/mary", "PATH=/home/<user>:/home/<user>"},
        {"https://h/x</v><v>/home/john", "https://h/x</v><v>/home/<user>"},
        {"https://h/?path=/home/john", "https://h/?path=/home/<user>"},
        {"/var/home/j\xC3\xB6rg/x", "/var/home/<user>/x"},
    });
}

TEST(PersonalDataMask, LeavesOtherPathsUnchanged) {
    for (const std::string text : {"/homes/john", "/home/", "/home", "C:\\Users\\", "/etc/home", "home/john",
                                   "https://example.com/home/settings", "https://example.com/api/Users/list"}) {
        EXPECT_EQ(ZelLogger_replacePIIData(text), text);
    }
}

TEST(PersonalDataMask, LeavesHostsAddressesNumbersAndBooleansUnchanged) {
    for (const std::string text :
         {"", "true", "false", "30000", "-1", "1234567890123", "example.com", "proxy-1.example.com:5061",
          "192.168.1.20", "2001:db8::1", "[fe80::1]:5060", "https://10.0.0.1:8443/x?y=1#z", "VALUE_HIDDEN", "key:value",
          "a/b\\c", "00491234567", "a=b;c=d", "\xE2\x82\xAC 5"}) {
        EXPECT_EQ(ZelLogger_replacePIIData(text), text);
    }
}

TEST(PersonalDataMask, DoesNotRevealTheLengthOfTheMaskedText) {
    std::string longName(500, 'a');
    longName.append("@h");
    EXPECT_EQ(ZelLogger_replacePIIData("a@h"), ZelLogger_replacePIIData(longName));
    EXPECT_EQ(ZelLogger_replacePIIData("s://u:p@h"), ZelLogger_replacePIIData("s://uuuuuuuu:pppppppppppp@h"));
    EXPECT_EQ(ZelLogger_replacePIIData("+12345678"), ZelLogger_replacePIIData("+123456789012345"));
}

TEST(PersonalDataMask, KeepsEmbeddedNulAndIllFormedBytes) {
    using namespace std::string_literals;
    EXPECT_EQ(ZelLogger_replacePIIData("a\0john@h"s), "a\0<user>@h"s);
    EXPECT_EQ(ZelLogger_replacePIIData("\xFF:\xC3/"), "\xFF:\xC3/");
}

TEST(PersonalDataMask, IsIdempotentOnAnyMixtureOfItsTriggers) {
    const std::vector<std::string> parts = {
        "sip:", "sips:",  "tel:", "://",    "http",      "file",       "@",        "+",   "12345678",  "123",
        "1",    "/home/", "/",    "\\",     "\\Users\\", "Users/",     "a",        "bob", ".",         ":",
        " ",    "<",      ">",    "<user>", "<number>",  "<password>", "?",        "=",   ";",         ",",
        "\"",   "'",      "-",    "(",      ")",         "%",          "\xC3\xA9", "\n",  "localhost", "10.0.0.1",
        "5060", "[",      "_",    "sip",    "|",         "#"};
    std::mt19937 random(20240501);
    std::uniform_int_distribution<std::size_t> pick(0, parts.size() - 1);
    for (int round = 0; round < 50000; ++round) {
        std::string text;
        for (int part = 0; part < 10; ++part) {
            text += parts[pick(random)];
        }
        const std::string once = ZelLogger_replacePIIData(text);
        ASSERT_EQ(ZelLogger_replacePIIData(once), once) << "from: " << text;
    }
}

TEST(PersonalDataMask, TakesLinearTime) {
    // Each text takes milliseconds; a quadratic scan that starts again at each trigger would take minutes.
    const std::vector<std::string> parts = {"sip:",          "sips:a.b:", "+1234567-", "+12345678a", "a@",   "/home/",
                                            "\\Users\\ ",    "://",       "tel:-",     "<user",      "\\",   "a+",
                                            "\\Users\\a b ", "sip:a.b,",  "@a",        "http://a:b", "((((+"};
    const auto begin = std::chrono::steady_clock::now();
    for (const auto& part : parts) {
        std::string text;
        while (text.size() < 500000) {
            text += part;
        }
        EXPECT_FALSE(ZelLogger_replacePIIData(text).empty());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(30));
}

TEST(PersonalDataMask, IsNeededForEveryKindOfPersonalDataAtAnyPosition) {
    for (const std::wstring told : {L"sip:john@example.com", L"john@example.com", L"tel:5", L" +4989123456",
                                    L"https://a:b@example.com/", L"/home/john/x", L"C:\\Users\\john\\x"}) {
        for (std::size_t before = 0; before < 200; ++before) {
            for (const wchar_t filler : {L' ', L'\u00E4', L'\uFF20'}) {
                const std::wstring text =
                    std::wstring(before, filler) + L' ' + told + std::wstring(before % 70, filler);
                const std::string narrow = KyrCoreUtils::toString(text);
                ASSERT_TRUE(ZelLogger_mayHoldPIIData(text) || ZelLogger_replacePIIData(narrow) == narrow) << narrow;
                ASSERT_TRUE(ZelLogger_mayHoldPIIData(text)) << narrow;
            }
        }
    }
}

} // namespace
