// The faces the browser build ships (cmake/web_faces.cmake): each request the library makes for
// the eleven fonts and the default font has an answer, and the answer is the file the desktop's
// fontconfig lookup opens for the same request, so text measures alike on both.
#include <cstring>
#include <string>

#include "drawing_fixture.h"
#include "platform/font/face_match.h"
#include "platform/font/font_object.h"
#include "platform/font/web/face_map.h"

namespace drawing_test {
namespace {

using platform::ShippedAnswer;

// Returns the first shipped answer whose face name, weight and generic family all equal the
// request's, or nullptr when none does.
const ShippedAnswer* answerFor(const platform::FontRequest& request) {
    // A request that leaves the weight as FW_DONTCARE is matched as FW_NORMAL.
    const int weight =
        request.weight == platform::FW_DONTCARE ? platform::FW_NORMAL : request.weight;
    for (const ShippedAnswer& answer : platform::kShippedAnswers) {
        if (request.faceName == answer.faceName && weight == answer.weight &&
            std::strcmp(platform::genericFamily(request), answer.generic) == 0)
            return &answer;
    }
    return nullptr;
}

// Keeps what follows the last '/', so "/a/b/x.ttf" gives "x.ttf"; with no '/', rfind gives npos,
// npos + 1 wraps to 0 and the whole path is kept.
std::string fileName(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

class WebFaces : public DrawingTest {};

TEST_F(WebFaces, EveryFontOfTheLibraryHasAShippedFace) {
    // Steps through every font number from DEFAULT_FONT to BOLD_FONT and reads the request the
    // page's selected font was made from.
    for (int font = DEFAULT_FONT; font <= BOLD_FONT; ++font) {
        settextstyle(font, HORIZ_DIR, 4);
        const platform::FontRequest& request = platform::selectedFont(&pageContext(0)).request();
        EXPECT_NE(answerFor(request), nullptr) << "font " << font << ": " << request.faceName;
    }
    EXPECT_NE(answerFor(platform::defaultFont()->request()), nullptr) << "the default font";
}

TEST_F(WebFaces, EachShippedFaceIsTheOneTheDesktopFinds) {
    // Maps each generic name to the family bits that genericFamily reads back, so a request built
    // from an answer names that answer's generic.
    constexpr struct {
        const char* generic;
        platform::DWORD family;
    } kFamilies[] = {{"serif", platform::FF_ROMAN},
                     {"sans-serif", platform::FF_SWISS},
                     {"monospace", platform::FF_MODERN},
                     {"cursive", platform::FF_SCRIPT},
                     {"fantasy", platform::FF_DECORATIVE}};
    for (const ShippedAnswer& answer : platform::kShippedAnswers) {
        platform::FontRequest request;
        request.faceName = answer.faceName;
        request.weight = answer.weight;
        // If no entry names the answer's generic, pitchAndFamily keeps its default and the
        // assertion below fails.
        for (const auto& family : kFamilies)
            if (std::strcmp(family.generic, answer.generic) == 0)
                request.pitchAndFamily = platform::VARIABLE_PITCH | family.family;
        ASSERT_STREQ(platform::genericFamily(request), answer.generic) << answer.faceName;
        std::string found;
        int index = -1;
        // The callback keeps the path and face index it is given and returns true; findFace itself
        // must report success.
        ASSERT_TRUE(platform::findFace(request, [&](const char* path, int faceIndex) {
            found = path;
            index = faceIndex;
            return true;
        }));
        EXPECT_EQ(fileName(found), answer.file) << answer.faceName << " " << answer.weight;
        EXPECT_EQ(index, answer.index) << answer.faceName;
    }
}

}  // namespace
}  // namespace drawing_test
