/*
 * Converts between byte RGB and HSL in single precision. Both directions treat grey apart, as it
 * has no hue, and both put red at hue 0, green at 1/3 and blue at 2/3 of a full turn.
 */
#include "Common/Common.Colors.h"

#include <algorithm>
#include <cmath>

namespace {

// Half to even, within a byte.
Byte RoundByte(Single v)
{
    return Byte(std::clamp(std::nearbyint(v), 0.0f, 255.0f));
}

} // namespace

void HSLToRGB(Single H, Single S, Single L, Byte& R, Byte& G, Byte& B)
{
    if (S == 0) {
        R = G = B = RoundByte(L * 255);
        return;
    }
    const Single q = L <= 0.5f ? L * (1 + S) : L + S - L * S;
    const Single p = 2 * L - q;
    auto channel = [p, q](Single t) {
        // Wraps the shifted hue into one turn: -1/3 becomes 2/3.
        t -= std::floor(t);
        const Single d = 6 * t;
        // Rises from p to q, holds q, falls back to p. For H = 0, S = 1, L = 0.5, p is 0 and q is
        // 1, which gives 255, 0, 0.
        const Single v = d < 1 ? p + (q - p) * d : d < 3 ? q : d < 4 ? p + (q - p) * (4 - d) : p;
        return RoundByte(v * 255);
    };
    R = channel(H + 1.0f / 3);
    G = channel(H);
    B = channel(H - 1.0f / 3);
}

void RGBToHSL(Byte R, Byte G, Byte B, Single& H, Single& S, Single& L)
{
    const Byte maxByte = std::max({R, G, B}), minByte = std::min({R, G, B});
    const Single r = R / 255.0f, g = G / 255.0f, b = B / 255.0f;
    const Single max = maxByte / 255.0f, min = minByte / 255.0f;
    L = (max + min) / 2;
    if (maxByte == minByte) {
        H = S = 0;
        return;
    }
    const Single delta = max - min;
    S = L < 0.5f ? delta / (max + min) : delta / (2 - max - min);
    if (R == maxByte)
        H = (g - b) / delta;
    else if (G == maxByte)
        H = (b - r) / delta + 2;
    else
        H = (r - g) / delta + 4;
    H /= 6;
    // Only the red branch can fall below 0: 255, 0, 128 gives about -0.084, stored as 0.916.
    if (H < 0)
        H += 1;
}
