// Screen images: the buffer's size and header, copying a block out and back with each raster
// operation, and buffers that were moved or do not describe an image.
#include <cstring>
#include <vector>

#include "drawing_fixture.h"

namespace drawing_test {
namespace {

class DrawingImages : public DrawingTest {
protected:
    // A 10 by 10 block at (0, 0) with a different colour in every pixel.
    static void paintBlock() {
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) putpixel(x, y, COLOR(x * 20, y * 20, 7));
    }

    static std::vector<unsigned char> grab(int left, int top, int right, int bottom) {
        std::vector<unsigned char> buffer(imagesize(left, top, right, bottom));
        getimage(left, top, right, bottom, buffer.data());
        return buffer;
    }

    static std::int32_t field(const std::vector<unsigned char>& buffer, int offset, int bytes) {
        std::uint32_t value = 0;
        for (int i = bytes - 1; i >= 0; --i) value = value << 8 | buffer[offset + i];
        return std::int32_t(value);
    }

    static std::vector<std::uint32_t> block(int left, int top, int width, int height) {
        std::vector<std::uint32_t> pixels;
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x) pixels.push_back(at(x, y));
        return pixels;
    }
};

TEST_F(DrawingImages, SizeIsTheHeaderAndFourBytesAPixelInEitherCornerOrder) {
    EXPECT_EQ(imagesize(0, 0, 9, 9), 424u);
    EXPECT_EQ(imagesize(9, 9, 0, 0), 424u);
    EXPECT_EQ(imagesize(5, 5, 5, 5), 28u);
    EXPECT_EQ(imagesize(-50, 0, 1000, 0), 24u + 4u * 1051u);  // off the page still counts
}

TEST_F(DrawingImages, GetimageWritesTheHeaderThenThePixelRows) {
    paintBlock();
    takeRepaints();
    const std::vector<unsigned char> image = grab(0, 0, 9, 9);
    EXPECT_TRUE(takeRepaints().empty());  // the page is only read
    ASSERT_EQ(image.size(), 424u);
    EXPECT_EQ(field(image, 0, 4), 0);
    EXPECT_EQ(field(image, 4, 4), 10);
    EXPECT_EQ(field(image, 8, 4), 10);
    EXPECT_EQ(field(image, 12, 4), 40);
    EXPECT_EQ(field(image, 16, 2), 1);
    EXPECT_EQ(field(image, 18, 2), 32);
    EXPECT_EQ(std::uint32_t(field(image, 20, 4)),
              std::uint32_t(reinterpret_cast<std::uintptr_t>(image.data() + 24)));
    std::vector<std::uint32_t> pixels(100);
    std::memcpy(pixels.data(), image.data() + 24, 400);
    EXPECT_EQ(pixels, block(0, 0, 10, 10));
    EXPECT_EQ(pixels[3 * 10 + 2], 0x283C07u);  // bytes B, G, R, unused: red 40, green 60
}

TEST_F(DrawingImages, CopyPutRestoresAndDuplicates) {
    paintBlock();
    const std::vector<std::uint32_t> original = block(0, 0, 10, 10);
    const std::vector<unsigned char> image = grab(0, 0, 9, 9);
    putimage(0, 0, image.data(), COPY_PUT);
    EXPECT_EQ(block(0, 0, 10, 10), original);
    takeRepaints();
    putimage(20, 0, image.data(), COPY_PUT);
    EXPECT_EQ(block(20, 0, 10, 10), original);
    EXPECT_EQ(takeRepaints(), std::vector<std::string>{"whole window"});
    EXPECT_EQ(at(30, 0), 0u);
}

TEST_F(DrawingImages, EachOperationCombinesPageAndImage) {
    putpixel(0, 0, COLOR(0x0F, 0x33, 0xF0));
    const std::vector<unsigned char> image = grab(0, 0, 0, 0);
    const std::uint32_t source = 0x0F33F0, page = 0x3C5A66;
    const struct Case {
        int op;
        std::uint32_t expected;
    } cases[] = {
        {COPY_PUT, source},
        {XOR_PUT, page ^ source},
        {OR_PUT, page | source},
        {AND_PUT, page & source},
        {NOT_PUT, ~source & 0xFFFFFF},
        {5, page},
        {-1, page},
    };
    for (const Case& c : cases) {
        putpixel(3, 3, COLOR(0x3C, 0x5A, 0x66));
        takeRepaints();
        putimage(3, 3, image.data(), c.op);
        EXPECT_EQ(at(3, 3), c.expected) << c.op;
        EXPECT_EQ(takeRepaints(), std::vector<std::string>{"whole window"}) << c.op;
    }
}

TEST_F(DrawingImages, XorPutTwiceRestoresThePage) {
    paintBlock();
    const std::vector<unsigned char> image = grab(0, 0, 9, 9);
    setfillstyle(SOLID_FILL, CYAN);
    bar(30, 30, 60, 60);
    const std::vector<std::uint32_t> before = block(25, 25, 40, 40);
    putimage(35, 35, image.data(), XOR_PUT);
    EXPECT_NE(block(25, 25, 40, 40), before);
    putimage(35, 35, image.data(), XOR_PUT);
    EXPECT_EQ(block(25, 25, 40, 40), before);
}

TEST_F(DrawingImages, TheViewportOffsetsAndClipsBothWays) {
    paintBlock();
    const std::vector<std::uint32_t> original = block(0, 0, 10, 10);
    setviewport(50, 50, 55, 55, 1);
    putimage(-50, -50, grab(-50, -50, -41, -41).data(), COPY_PUT);  // window (0, 0): clipped away
    EXPECT_EQ(block(0, 0, 10, 10), original);
    putimage(0, 0, grab(-50, -50, -41, -41).data(), COPY_PUT);
    EXPECT_EQ(block(50, 50, 5, 5), block(0, 0, 5, 5));
    EXPECT_EQ(at(55, 50), 0u);  // beyond the viewport's right edge
    EXPECT_EQ(at(50, 55), 0u);
}

// An image reaching past the page's right and bottom edges holds zeros where it lies off the page.
TEST_F(DrawingImages, GetimageAcrossTheEdgesHasZerosOffThePage) {
    paintPage(getactivepage(), [](int x, int y, int) { return std::uint32_t(x << 12 | y); });
    const std::vector<unsigned char> image = grab(kWidth - 2, kHeight - 1, kWidth + 1, kHeight);
    ASSERT_EQ(image.size(), 24u + 4 * 2 * 4);
    std::uint32_t pixels[8];
    std::memcpy(pixels, image.data() + 24, sizeof pixels);
    const std::uint32_t expected[8] = {
        at(kWidth - 2, kHeight - 1), at(kWidth - 1, kHeight - 1), 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector(pixels, pixels + 8), std::vector(expected, expected + 8));
}

// A whole page out and back, the image's rows and the page's lying end to end: a copy restores
// it, and exclusive-or onto itself clears it.
TEST_F(DrawingImages, AWholePageImageRoundTrips) {
    paintPage(getactivepage(), [](int x, int y, int) { return std::uint32_t(x * 7919 ^ y << 9); });
    const std::vector<std::uint32_t> original = block(0, 0, kWidth, kHeight);
    const std::vector<unsigned char> image = grab(0, 0, kWidth - 1, kHeight - 1);
    cleardevice();
    putimage(0, 0, image.data(), COPY_PUT);
    EXPECT_EQ(block(0, 0, kWidth, kHeight), original);
    putimage(0, 0, image.data(), XOR_PUT);
    EXPECT_EQ(inkedPixels(), 0);
}

// Pixels are read from a buffer at any address, and every put stores them with the unused top
// byte cleared, whatever the buffer holds there.
TEST_F(DrawingImages, PutimageReadsAnyAlignmentAndClearsTheUnusedByte) {
    paintBlock();
    const std::vector<unsigned char> image = grab(0, 0, 9, 9);
    std::vector<unsigned char> shifted(1);
    shifted.insert(shifted.end(), image.begin(), image.end());
    for (std::size_t i = 24 + 3; i < image.size(); i += 4) shifted[1 + i] = 0xA5;
    const std::vector<std::uint32_t> original = block(0, 0, 10, 10);
    for (int op : {COPY_PUT, NOT_PUT}) {
        putimage(50, 50, shifted.data() + 1, op);
        std::vector<std::uint32_t> expected = original;
        if (op == NOT_PUT)
            for (std::uint32_t& pixel : expected) pixel = ~pixel & 0xFFFFFF;
        EXPECT_EQ(block(50, 50, 10, 10), expected) << op;
    }
}

// The pixels follow the header wherever the buffer now lives; the stored address is not used.
TEST_F(DrawingImages, AMovedBufferStillPutsItsOwnPixels) {
    paintBlock();
    std::vector<unsigned char> moved = grab(0, 0, 9, 9);
    std::memset(moved.data() + 20, 0xEE, 4);  // a stale or foreign address
    putimage(100, 100, moved.data(), COPY_PUT);
    EXPECT_EQ(block(100, 100, 10, 10), block(0, 0, 10, 10));
}

TEST_F(DrawingImages, AHeaderThatDescribesNoImageOfThisPageCopiesNothing) {
    paintBlock();
    const std::vector<unsigned char> good = grab(0, 0, 9, 9);
    auto with = [&good](int offset, std::int32_t value) {
        std::vector<unsigned char> bad = good;
        std::memcpy(bad.data() + offset, &value, 4);
        return bad;
    };
    auto withDepth = [&good](std::uint16_t bits) {
        std::vector<unsigned char> bad = good;
        std::memcpy(bad.data() + 18, &bits, 2);
        return bad;
    };
    const std::vector<unsigned char> cases[] = {
        with(4, 0),       with(4, -10),  with(8, 0),    with(8, INT_MIN),
        with(12, 39),     with(12, 44),  with(12, -40), with(4, INT_MAX),
        with(8, INT_MAX), withDepth(24), withDepth(1),
    };
    for (const auto& bad : cases) {
        takeRepaints();
        putimage(200, 100, bad.data(), COPY_PUT);
        EXPECT_EQ(block(200, 100, 10, 10), std::vector<std::uint32_t>(100, 0u));
        EXPECT_EQ(takeRepaints(), std::vector<std::string>{"whole window"});
    }
    putimage(200, 100, nullptr, COPY_PUT);
    EXPECT_EQ(inkedPixels(), 100);
}

}  // namespace
}  // namespace drawing_test
