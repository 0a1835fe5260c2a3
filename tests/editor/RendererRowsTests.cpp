// The software renderer's rows of ARGB pixels are blended four at a time on x86 (our JUCE patch
// software-renderer-simd-rows). Every pixel must come out as JUCE's own pixel-by-pixel loops
// make it, which still run for an image whose pixels lie 8 bytes apart: the same drawing on both
// kinds of image must give the same pixels, bit for bit.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace
{
// ARGB pixels 8 bytes apart: JUCE draws into it with its plain loops.
class WideStrideImage final : public juce::ImagePixelData
{
public:
    WideStrideImage (int w, int h) : juce::ImagePixelData (juce::Image::ARGB, w, h)
    {
        pixels.calloc ((size_t) (lineStride * h));
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
    }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode) override
    {
        const auto offset = (size_t) (x * pixelStride + y * lineStride);
        bitmap.data = pixels + offset;
        bitmap.size = (size_t) (height * lineStride) - offset;
        bitmap.pixelFormat = pixelFormat;
        bitmap.lineStride = lineStride;
        bitmap.pixelStride = pixelStride;
    }

    juce::ImagePixelData::Ptr clone() override
    {
        auto* copy = new WideStrideImage (width, height);
        std::memcpy (copy->pixels, pixels, (size_t) (lineStride * height));
        return *copy;
    }

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

private:
    static constexpr int pixelStride = 8;
    const int lineStride = pixelStride * width;
    juce::HeapBlock<juce::uint8> pixels;
};

// Premultiplied pixels: rows of random alphas, then a transparent row, an opaque row and rows of
// runs of each, so that groups of four come in every kind.
void fillWithPixels (juce::Image& image, juce::Random& random)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            int alpha = random.nextInt (256);
            if (y % 5 == 1)
                alpha = 0;
            else if (y % 5 == 2)
                alpha = 255;
            else if (y % 5 == 3)
                alpha = (x / 6) % 2 == 0 ? 0 : 255;
            const auto channel = [&] { return (juce::uint8) random.nextInt (alpha + 1); };
            reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y))->setARGB ((juce::uint8) alpha, channel(), channel(), channel());
        }
}

juce::uint32 pixelAt (const juce::Image::BitmapData& data, int x, int y)
{
    return reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y))->getNativeARGB();
}
} // namespace

TEST (RendererRowsTest, BlendFourPixelsAtATimeExactlyAsOneByOne)
{
    constexpr int width = 61, height = 23; // rows that end in one to three single pixels

    juce::Random random (20270103);
    juce::Image source (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    fillWithPixels (source, random);
    const auto orange = juce::Colour (0xff, 0x80, 0x20).withAlpha (0.37f);

    struct Case
    {
        const char* name;
        std::function<void (juce::Graphics&)> draw;
    };
    const Case cases[] = {
        { "an image over it", [&] (juce::Graphics& g) { g.drawImageAt (source, 0, 0); } },
        { "an image moved by three pixels", [&] (juce::Graphics& g) { g.drawImageAt (source, 3, -2); } },
        { "an opaque colour", [&] (juce::Graphics& g) { g.setColour (juce::Colours::teal); g.fillRect (1, 2, width - 2, height - 3); } },
        { "a translucent colour", [&] (juce::Graphics& g) { g.setColour (orange); g.fillRect (2, 1, width - 3, height - 2); } },
        { "a translucent ellipse", [&] (juce::Graphics& g) { g.setColour (orange); g.fillEllipse (1.3f, 0.6f, 57.0f, 21.5f); } },
        { "a radial gradient", [&] (juce::Graphics& g)
          {
              g.setGradientFill (juce::ColourGradient (orange, 27.3f, 11.6f, juce::Colours::cyan.withAlpha (0.0f), 55.0f, 11.6f, true));
              g.fillRect (0, 0, width, height);
          } },
        { "a linear gradient", [&] (juce::Graphics& g)
          {
              g.setGradientFill (juce::ColourGradient (orange, 4.0f, 0.0f, juce::Colours::white.withAlpha (0.8f), 50.0f, 3.0f, false));
              g.fillRect (0, 0, width, height);
          } },
    };

    for (const auto& testCase : cases)
    {
        juce::Image fourAtATime (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
        juce::Image oneByOne (new WideStrideImage (width, height));
        juce::Random same (7);
        fillWithPixels (fourAtATime, same);
        same.setSeed (7);
        fillWithPixels (oneByOne, same);
        const auto before = fourAtATime.createCopy();

        for (auto* image : { &fourAtATime, &oneByOne })
        {
            juce::Graphics g (*image);
            testCase.draw (g);
        }

        const juce::Image::BitmapData a (fourAtATime, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData b (oneByOne, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData unchanged (before, juce::Image::BitmapData::readOnly);
        int differing = 0, drawn = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                differing += pixelAt (a, x, y) != pixelAt (b, x, y) ? 1 : 0;
                drawn += pixelAt (a, x, y) != pixelAt (unchanged, x, y) ? 1 : 0;
            }
        EXPECT_EQ (differing, 0) << testCase.name;
        EXPECT_GT (drawn, width * height / 3) << testCase.name << " drew too little to tell";
    }
}
