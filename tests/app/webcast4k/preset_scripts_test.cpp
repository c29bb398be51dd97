/*
 * Tests the script scanner in stages: finding `name = [ ... ]` array declarations in raw text,
 * picking out two-number bodies that are known resolutions, choosing the preset list whose entries
 * are all such constants, rewriting that list with a [3840,2160] entry, and scanning a whole
 * version folder's js files. The helpers run the stages in the order the scanner needs, since
 * constants are collected from the declarations and the preset search takes both. Every preset
 * case is prefixed with kConstants so A, B and C resolve, while names such as X or a.b do not.
 */
#include "app/webcast4k/preset_scripts.h"

#include <gtest/gtest.h>

#include "tests/support/test_env.h"
#include "tools/fake_webcast/fake_webcast_installation.h"

namespace fs = std::filesystem;
using namespace tovask::webcast4k;

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Returns each declaration as a name/body pair and checks the offsets on the way: start is where
// the name begins and end is one past the closing bracket, so for "a = [1, 2]" start is 0 and end
// is 10.
Pairs declared(const std::string& text) {
    Pairs out;
    for (const auto& d : findArrayDeclarations(text)) {
        EXPECT_EQ(text.substr(d.start, d.name.size()), d.name);
        EXPECT_EQ(text[d.end - 1], ']');
        out.emplace_back(d.name, d.body);
    }
    return out;
}

// Three known resolutions declared in front of every preset case, so the lists under test can name
// A, B and C.
const std::string kConstants = "var A=[1280,720],B=[1920,1080],C=[2560,1440];\n";

struct Found {
    std::string name;
    std::vector<std::string> entries;
    // True when the chosen declaration already holds the literal [3840,2160]; the cases show the
    // scanner leaves that literal out of presetEntries.
    bool patched = false;
};

std::optional<Found> presetIn(const std::string& text) {
    const auto declarations = findArrayDeclarations(text);
    // Constants come from the declarations, and the preset search takes both, so the three calls
    // must run in this order.
    const auto preset = findPresetDeclaration(text, declarations, collectResolutionConstants(declarations));
    if (!preset) return std::nullopt;
    return Found{preset->declaration.name, preset->presetEntries,
                 preset->declaration.body.find("[3840,2160]") != std::string::npos};
}

}  // namespace

TEST(Webcast4kScanner, FindsArrayDeclarations) {
    // Whitespace around = is allowed, and "_p\n=\t[ ]" keeps the body " ", but ==, => and an
    // object key with a colon do not count. A member target such as x.a gives the last name, a
    // name starting with a digit is skipped, and brackets inside any of the three quote kinds do
    // not end a body. Nested arrays stay inside the outer body, and an unterminated list stops the
    // scan, keeping only what came before it.
    const std::vector<std::pair<std::string, Pairs>> cases = {
        {"a = [1, 2]", {{"a", "1, 2"}}},
        {"_p\n=\t[ ]", {{"_p", " "}}},
        {"x==[1]; y=>[2]", {}},
        {"x.a=[1,2]", {{"a", "1,2"}}},
        {"o = {k: [1,2]}", {}},
        {"s = [\"]\", b]", {{"s", "\"]\", b"}}},
        {"s = ['\\'[', `]`, b]", {{"s", "'\\'[', `]`, b"}}},
        {"a=[[1,2],[3]] b=[4]", {{"a", "[1,2],[3]"}, {"b", "4"}}},
        {"9b=[2] xa1=[1]", {{"xa1", "1"}}},
        {"b=[3]; a=[1, c=[2]", {{"b", "3"}}},  // unterminated: the scan ends
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(declared(text), expected) << text;
}

TEST(Webcast4kScanner, RecognisesResolutionConstants) {
    // A constant is a body of exactly two numbers that form a known resolution in either order, so
    // 720,1280 counts and 4096,2160 does not. Hex, one leading plus, decimals and exponents are
    // read. A minus, a doubled plus, inf, nan, quotes, empty parts, a third value, trailing text
    // and a value out of range such as 1e999 are refused.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"1920,1080", true},    {"1920, 1080", true},   {" 1280 , 720 ", true}, {"0x780,0x438", true},
        {"0X780,1080", true},   {"1920.5,1080", true},  {"+1920,1.08e3", true}, {"720,1280", true},
        {"4096,2160", false},   {"1,2,3", false},       {"1920,1080,0", false}, {"", false},
        {"[1920,1080]", false}, {"1920,1080x", false},  {"inf,1080", false},    {"1920,nan", false},
        {"-1920,1080", false},  {"1920,,1080", false},  {"0x,1080", false},     {"1e999,1080", false},
        {"'1920',1080", false}, {"++1920,1080", false},
    };
    for (const auto& [body, constant] : cases) {
        const auto constants = collectResolutionConstants({ArrayDeclaration{0, 0, "R", body}});
        EXPECT_EQ(constants.count("R") == 1, constant) << body;
    }
    // Hex parts are read as numbers: 0x780,0x438 gives the same Resolution as 1920,1080.
    EXPECT_EQ(collectResolutionConstants({ArrayDeclaration{0, 0, "R", "0x780,0x438"}}).at("R"), Resolution(1920, 1080));
    EXPECT_EQ(knownResolutions().size(), 22u);
}

TEST(Webcast4kScanner, FindsThePresetList) {
    // A preset list needs at least two entries, and all of them must name constants. A [3840,2160]
    // literal in any position sets patched and is left out of the entries. Numbers, strings,
    // spreads, member access, calls, conditionals and unknown names disqualify the list. After an
    // assignment to e.fpsPresets, that list and L are both passed over; the block comment moves L
    // farther away, and the "fpsPresets:" form is still chosen.
    const std::vector<std::pair<std::string, std::optional<Found>>> cases = {
        {"L = [A, B]", Found{"L", {"A", "B"}}},
        {"L=[A,B,C,[3840,2160]]", Found{"L", {"A", "B", "C"}, true}},
        {"L=[[3840,2160],A,B]", Found{"L", {"A", "B"}, true}},
        {"L=[A, [3840,2160] ,B]", Found{"L", {"A", "B"}, true}},
        {"L=[A]", std::nullopt},
        {"L=[A,X]", std::nullopt},
        {"L=[A,B,1]", std::nullopt},
        {"L=[A,'B']", std::nullopt},
        {"L=[...A,B]", std::nullopt},
        {"L=[a.b,B]", std::nullopt},
        {"L=[A,B()]", std::nullopt},
        {"L=[A,c?B:C]", std::nullopt},
        {"L=[ ]", std::nullopt},
        {"e.fpsPresets=F=[A,B];L=[B,C]", std::nullopt},  // L is still within 30 bytes
        {"e.fpsPresets=F=[A,B];\n/* the canvas sizes */\nL=[B,C]", Found{"L", {"B", "C"}}},
        {"fpsPresets:F=[A,B,[3840,2160]]", Found{"F", {"A", "B"}, true}},
        {"s=[\"]\",x];L=[A,B]", Found{"L", {"A", "B"}}},
        {"q=[A,B L=[A,B]", std::nullopt},  // unterminated list
    };
    for (const auto& [list, expected] : cases) {
        const auto found = presetIn(kConstants + list);
        // ASSERT ends the test at the first case that differs in whether a list was found, so the
        // dereferences below only run when both sides hold a value.
        ASSERT_EQ(found.has_value(), expected.has_value()) << list;
        if (!found) continue;
        EXPECT_EQ(found->name, expected->name) << list;
        EXPECT_EQ(found->entries, expected->entries) << list;
        EXPECT_EQ(found->patched, expected->patched) << list;
    }
}

TEST(Webcast4kScanner, RewritesTheListCompactlyAndNothingElse) {
    // The marker comment and the constants come before the list, so the expected text also checks
    // that they pass through unchanged.
    const std::string head = "// resolutionPresets\n" + kConstants;
    const std::string text = head + "list = [ A, B ] ;\nvar t = \"[x]\";\n";
    const auto declarations = findArrayDeclarations(text);
    const auto preset = findPresetDeclaration(text, declarations, collectResolutionConstants(declarations));
    ASSERT_TRUE(preset);
    // Only the declaration's span is rewritten, and compactly: the spaces around = and inside the
    // brackets go and the new entry is appended. The " ;" after the list and the bracketed string
    // on the next line stay byte for byte.
    EXPECT_EQ(patchedPresetText(text, *preset), head + "list=[A,B,[3840,2160]] ;\nvar t = \"[x]\";\n");
}

TEST(Webcast4kScanner, ScansTheScriptsOfAVersionFolder) {
    testsupport::TestEnvironment env;
    auto options = fakewebcast::FakeWebcastOptions{};
    // An upper-case extension still makes the file a scanned script.
    options.jsFiles["Main.JS"] = "// resolutionPresets\n" + kConstants + "P=[A,C,[3840,2160]];";
    options.jsFiles[".js"] = "// resolutionPresets\n" + kConstants + "P=[A,C];";
    const auto tree = fakewebcast::createFakeWebcastInstallation(env.root(), options);
    // Neither the file named just ".js" nor this directory named x.js ends up among the scanned
    // files.
    fs::create_directories(tree.jsDirectory / "x.js");

    // Passing true keeps each file's current text; the scan with false below leaves
    // files[1].currentText empty.
    const PresetScan scan = scanPresetScripts(tree.versionDirectory, true);
    EXPECT_EQ(scan.resolutionFiles, 4);  // three lists and the file that only mentions the name
    ASSERT_EQ(scan.files.size(), 3u);
    EXPECT_EQ(scan.files[0].path, tree.script("Main.JS"));  // UTF-16 order: upper case first
    EXPECT_TRUE(scan.files[0].alreadyPatched);
    EXPECT_EQ(scan.files[1].path, tree.script("canvas_presets.js"));
    EXPECT_EQ(scan.files[2].path, tree.script("settings_panel.js"));
    // Each kept text equals the bytes on disk, so patchedText is built from what was actually
    // read.
    for (const auto& file : scan.files) EXPECT_EQ(file.currentText, tree.readScript(file.path.filename().string()));
    EXPECT_NE(scan.files[1].patchedText.find("resolutionPresets=[SIZE_HD,SIZE_FULL_HD,SIZE_QHD,[3840,2160]];"),
              std::string::npos);
    EXPECT_NE(scan.files[2].patchedText.find("var r=[a,b,c,[3840,2160]];"), std::string::npos);

    const PresetScan plain = scanPresetScripts(tree.versionDirectory, false);
    EXPECT_EQ(plain.files.size(), 3u);
    EXPECT_TRUE(plain.files[1].currentText.empty());

    // With the js folder gone, the version folder is refused with a runtime_error rather than
    // giving an empty scan.
    fs::remove_all(tree.jsDirectory);
    try {
        scanPresetScripts(tree.versionDirectory, false);
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Webcast Mate 版本目录无效，未找到 resource\\js");
    }
}
