/*
 * Copies the on-screen pixels of a JUCE component out of the X server into a JUCE image.
 * grabFromScreen works out the component's area in physical pixels inside its top-level window,
 * opens its own connection to the server, reads that area, and converts each pixel to RGB through
 * channelOf.
 */
#include "window_grab.h"

// After JUCE: Xlib's macros (None, Bool, Status ...) would clash with names in JUCE's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
    // Reads one colour channel of a TrueColor pixel, whatever its mask, as 8 bits.
    juce::uint8 channelOf (unsigned long pixel, unsigned long mask)
    {
        if (mask == 0)
            return 0;

        // Finds the channel's lowest bit; the mask is taken to be one unbroken run of bits.
        int shift = 0;

        while (((mask >> shift) & 1) == 0)
            ++shift;

        const auto maximum = mask >> shift;
        // Scales the channel's own range to 0 to 255; for example, a 5-bit red mask 0xf800 gives a
        // shift of 11 and a maximum of 31, so a value of 31 becomes 255 and a value of 16 becomes
        // 131.
        return (juce::uint8) (((pixel & mask) >> shift) * 255 / maximum);
    }
}

juce::Image grabFromScreen (juce::Component& component)
{
    auto* peer = component.getPeer();

    if (peer == nullptr || ! component.isShowing())
        return {};

    const auto window = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    const auto scale = peer->getPlatformScaleFactor();
    // The component's bounds are moved into the coordinates of its top-level window and multiplied
    // by the platform scale, because X works in physical pixels.
    const auto area = (peer->getComponent().getLocalArea (&component, component.getLocalBounds()).toDouble() * scale)
                          .toNearestInt();

    // A separate connection is opened and closed on each call, independent of JUCE's own
    // connection.
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return {};

    juce::Image image;

    // XGetImage on the top-level window includes the pixels of its child windows.
    if (auto* xImage = XGetImage (display, window, area.getX(), area.getY(),
                                  (unsigned int) area.getWidth(), (unsigned int) area.getHeight(),
                                  AllPlanes, ZPixmap))
    {
        // The image is left uncleared, because the loop below writes every pixel.
        image = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < area.getHeight(); ++y)
        {
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto pixel = XGetPixel (xImage, x, y);
                pixels.setPixelColour (x, y, juce::Colour (channelOf (pixel, xImage->red_mask),
                                                           channelOf (pixel, xImage->green_mask),
                                                           channelOf (pixel, xImage->blue_mask)));
            }
        }

        XDestroyImage (xImage);
    }

    XCloseDisplay (display);
    return image;
}
