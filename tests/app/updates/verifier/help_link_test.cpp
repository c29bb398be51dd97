/*
 * Checks which urls the verifier's link operation accepts, by sending each one as a link request
 * and comparing the answer with success(true) or success(false). Accepted urls are the web origin
 * followed by help/ with one or more lower-case, singly hyphenated segments, or by software/ with
 * exactly one segment, and are at most 256 bytes long. A url that is missing or is not a string is
 * a failure, not a false answer.
 */
#include <string>

#include "tests/app/updates/verifier/verifier_test_support.h"

namespace verifiertest {
namespace {

using HelpLinkTest = VerifierTest;

// Returns the verifier's raw answer text for one link request.
std::string linkAnswer(const std::string& url) {
    return call(Json{{"op", "link"}, {"url", url}});
}

TEST_F(HelpLinkTest, AcceptsOnlyHelpAndSoftwarePagesOfTheWebOrigin) {
    const std::string o = kHelpOrigin;
    // 256 bytes of valid segments: the origin, "help/" and 226 more.
    std::string longest = o + "help/" + std::string(113, 'a') + "/" + std::string(112, 'b');
    // Guards the boundary case: if kHelpOrigin changed length, longest would no longer sit exactly
    // at the limit.
    ASSERT_EQ(longest.size(), 256u);
    struct Case {
        std::string url;
        bool allowed;
    } cases[] = {
        {o + "help/", false},  // 30 bytes, nothing after the section
        {o + "help/a", true},
        {o + "help/getting-started/recording", true},
        {o + "help/getting-started/", false},
        {o + "help/a//b", false},
        {o + "help/-a", false},
        {o + "help/a--b", false},
        {o + "software/live-tool", true},
        {o + "software/live/tool", false},
        {o + "software/", false},
        {o + "help/Faq", false},
        {o + "help/faq?x=1", false},
        {o + "help/faq#top", false},
        {o + "help/faq_x", false},
        {o + "help/faq.html", false},
        {o + "help/%61", false},
        {o + "help/caf\xC3\xA9", false},
        {o, false},
        {o + "helpdesk/a", false},
        {o + "soft", false},
        {longest, true},
        {longest + "b", false},  // 257 bytes
        {"http://www.example.test/help/a", false},
        {"https://www.example.tesx/help/a", false},
        {"HTTPS://www.example.test/help/a", false},
        {"https://evil.example.com/help/a", false},
        {"", false},
    };
    // The url is streamed into the failure message so that a mismatch names its case.
    for (const Case& c : cases) {
        EXPECT_EQ(linkAnswer(c.url), success(c.allowed)) << c.url;
    }
}

TEST_F(HelpLinkTest, AUrlThatIsNotAStringIsAFailure) {
    // Null, a number and an array that holds the origin are all rejected as input errors rather
    // than answered with false.
    for (const Json& url : {Json(nullptr), Json(5), Json::array({kHelpOrigin})}) {
        EXPECT_EQ(call(Json{{"op", "link"}, {"url", url}}), failure("UPDATE_MANIFEST_INVALID")) << url;
    }
    EXPECT_EQ(call(Json{{"op", "link"}}), failure("UPDATE_MANIFEST_INVALID"));
}

}  // namespace
}  // namespace verifiertest
