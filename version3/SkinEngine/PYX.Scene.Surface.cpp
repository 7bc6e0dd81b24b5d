/*
 * Keeps a control's place as anchors, margins and size, and converts between that description and
 * real bounds. Load and Save carry the three values through comma-separated attributes.
 * AlignControl treats the two axes alike through one routine, and CalculatePlaceInfo goes the
 * other way, writing margins and size from a position. MakeVisible works out a shift first and
 * then leaves the rest to CalculatePlaceInfo. Subclasses learn of edits through Changed.
 */
#include "version3/SkinEngine/PYX.Scene.Surface.h"

#include <algorithm>
#include <array>
#include <limits>

#include "Common/Common.PlainInteger.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXComponent)
IMPLEMENT_CLASS(TPYXPlaceInfo, [](TClassBuilder<TPYXPlaceInfo>& c) { c.Implements<IPYXSchemaComplexProperty>(); })

namespace {

// Places come from skin files: sums are taken in 64 bits and kept to the
// 32-bit range, so that no margin overflows.
Integer ToInteger(Int64 AValue)
{
    // With a near edge of 2147483647 and a margin of 10 the result stays 2147483647; a plain
    // 32-bit sum would overflow.
    return Integer(std::clamp<Int64>(AValue, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()));
}

// The numbers of a "%d,%d,..." text in order; missing or unreadable ones 0.
template <size_t N, class TChar>
std::array<Integer, N> ReadNumbers(std::basic_string_view<TChar> AText)
{
    // Starts as zeros, so "5,7" read as four numbers gives 5, 7, 0, 0. Numbers beyond the first N
    // are ignored.
    std::array<Integer, N> numbers{};
    auto start = AText.begin();
    for (size_t i = 0; i < N; ++i) {
        const auto end = std::find(start, AText.end(), TChar(','));
        const std::basic_string_view<TChar> number(start, end);
        Int64 plain;
        // The first test avoids building a string; text it refuses goes through StrToIntDef, where
        // 0 replaces what is not a number.
        numbers[i] = IsPlainInteger<9>(number, plain) ? Integer(plain)
                                                      : StrToIntDef(UnicodeString(number.begin(), number.end()), 0);
        // Must come before the step below, because moving one past the end iterator is not
        // allowed.
        if (end == AText.end())
            break;
        start = end + 1;
    }
    return numbers;
}

// From the attribute's bytes where they are its text.
template <size_t N>
std::array<Integer, N> ReadNumbers(TNUXXMLNode* ANode, std::string_view AName)
{
    // The numbers are returned by value, so the view into the attribute's text is needed no longer
    // than the call.
    std::string_view ascii;
    if (ANode->Attributes()->GetAsciiValue(AName, ascii))
        return ReadNumbers<N>(ascii);
    return ReadNumbers<N>(std::u16string_view(ANode->Attributes()->GetValue(AName)));
}

// Input and output of AlignAxis: first the parent's edges moved inwards by the margins, afterwards
// the control's own edges.
struct TAxis {
    Int64 Near;
    Int64 Far;
};

// One axis of AlignControl: the area [Near, Far] becomes the control's.
void AlignAxis(TAxis& AAxis, bool ANearAnchor, bool AFarAnchor, Integer ASize, Integer AMin, Integer AMax)
{
    // The limits of either axis go into the width fields, so that ClampWidth serves heights as
    // well.
    const TPYXConstraints limits{.MinWidth = AMin, .MaxWidth = AMax};
    const auto clamp = [&](Int64 AValue) { return Int64(ClampWidth(limits, ToInteger(AValue))); };
    Int64 length;
    // Anchored at both ends, the stored size is ignored. An area of 10..180 gives length 170; with
    // a maximum of 100 the near edge holds and the control takes 10..110.
    if (ANearAnchor && AFarAnchor)
        length = clamp(AAxis.Far - AAxis.Near);
    else {
        length = clamp(ASize);
        if (AFarAnchor)
            AAxis.Near = AAxis.Far - length;
        else if (!ANearAnchor) {
            // Centred: the lowest bit cleared, then halved, which rounds
            // towards minus infinity also below zero.
            const Int64 t = AAxis.Near + AAxis.Far - length;
            // For an area of 0..47 and a length of 50, t is -3; clearing the bit gives -4 and the
            // near edge -2, where plain division would give -1.
            AAxis.Near = (t & ~Int64(1)) / 2;
        }
    }
    // Taken from the near edge in every case, so the extent equals the clamped length. A far
    // anchor at 180 with size 50 gives 130..180.
    AAxis.Far = AAxis.Near + length;
}

} // namespace

// --- Components -----------------------------------------------------------------------------

void TPYXComponent::SetName(const TComponentName& ANewName)
{
    TPYXBindingClient::SetName(ANewName);
    TPYXDesignHelper::NotifyNameChanged(this);
}

// --- Place infos ----------------------------------------------------------------------------

void TPYXPlaceInfo::Assign(TPYXPlaceInfo* ASource)
{
    if (!ASource)
        return;
    // Written directly, not through the setters. Changed follows even when the source held equal
    // values.
    FAnchors = ASource->FAnchors;
    FMargins = ASource->FMargins;
    FSize = ASource->FSize;
    Changed();
}

void TPYXPlaceInfo::SetAnchors(TAnchors AValue)
{
    // An override of Changed that sets the same value again ends here instead of recursing.
    if (FAnchors == AValue)
        return;
    FAnchors = AValue;
    Changed();
}

void TPYXPlaceInfo::SetMargins(const TRect& AValue)
{
    if (FMargins == AValue)
        return;
    FMargins = AValue;
    Changed();
}

void TPYXPlaceInfo::SetSize(const TSize& AValue)
{
    if (FSize == AValue)
        return;
    FSize = AValue;
    Changed();
}

void TPYXPlaceInfo::Load(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    // An attribute that is absent resets its value to zeros instead of keeping the earlier one.
    // Changed can run once per setter, so an override may see a place that is only partly loaded.
    const auto anchors = ReadNumbers<4>(ANode, "anchors");
    const auto margins = ReadNumbers<4>(ANode, "margins");
    const auto size = ReadNumbers<2>(ANode, "Size");
    SetAnchors(TAnchors::FromBits(MarginsToFlags(TRect{anchors[0], anchors[1], anchors[2], anchors[3]})));
    SetMargins(TRect{margins[0], margins[1], margins[2], margins[3]});
    SetSize(TSize{size[0], size[1]});
}

void TPYXPlaceInfo::Save(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    // The reverse of the MarginsToFlags step in Load, with the edges in the same order.
    const TRect anchors = FlagsToMargins(Byte(FAnchors.Bits()));
    TNUXXMLAttributes* attributes = ANode->Attributes();
    attributes->Add("anchors", Format(u"%d,%d,%d,%d", {anchors.Left, anchors.Top, anchors.Right, anchors.Bottom}));
    attributes->Add("margins", Format(u"%d,%d,%d,%d", {FMargins.Left, FMargins.Top, FMargins.Right, FMargins.Bottom}));
    attributes->Add("Size", Format(u"%d,%d", {FSize.cx, FSize.cy}));
}

// --- Place helper ---------------------------------------------------------------------------

void TPYXPlaceHelper::AlignControl(const TRect& AParentRect, const TPYXPlaceInfo* APlaceInfo, TRect& ARect,
                                   const TPYXConstraints& AConstraints)
{
    const TRect& margins = APlaceInfo->Margins();
    const TAnchors anchors = APlaceInfo->Anchors();
    // Edges are widened before the margin is applied. A parent of 100..300 with margins 10 and 20
    // leaves 110..280; a negative margin reaches past the parent.
    TAxis horizontal{Int64(AParentRect.Left) + margins.Left, Int64(AParentRect.Right) - margins.Right};
    TAxis vertical{Int64(AParentRect.Top) + margins.Top, Int64(AParentRect.Bottom) - margins.Bottom};
    AlignAxis(horizontal, anchors.Contains(akLeft), anchors.Contains(akRight), APlaceInfo->Size().cx,
              AConstraints.MinWidth, AConstraints.MaxWidth);
    AlignAxis(vertical, anchors.Contains(akTop), anchors.Contains(akBottom), APlaceInfo->Size().cy,
              AConstraints.MinHeight, AConstraints.MaxHeight);
    // Written last, after the inputs have been read, so ARect may be the same rectangle as
    // AParentRect.
    ARect = TRect{ToInteger(horizontal.Near), ToInteger(vertical.Near), ToInteger(horizontal.Far),
                  ToInteger(vertical.Far)};
}

void TPYXPlaceHelper::CalculatePlaceInfo(TPYXPlaceInfo* APlaceInfo, const TRect& AParentRect,
                                         const TPYXConstraints& AConstraints, const TSize& ASize,
                                         const TPoint& ATopLeft)
{
    // Clamped before the margins are derived, so that the far margins match the size that is
    // stored.
    const Integer width = ClampWidth(AConstraints, ASize.cx);
    const Integer height = ClampHeight(AConstraints, ASize.cy);
    // Near margin, size and far margin add up to the parent's extent: in 0..200 a width of 50 at
    // 30 gives 30 and 120. AlignControl under the same constraints therefore returns 30..80
    // whichever edges are anchored.
    APlaceInfo->SetMargins(TRect{ToInteger(Int64(ATopLeft.X) - AParentRect.Left),
                                 ToInteger(Int64(ATopLeft.Y) - AParentRect.Top),
                                 ToInteger(Int64(AParentRect.Right) - ATopLeft.X - width),
                                 ToInteger(Int64(AParentRect.Bottom) - ATopLeft.Y - height)});
    APlaceInfo->SetSize(TSize{width, height});
}

void TPYXPlaceHelper::MakeVisible(TPYXPlaceInfo* APlaceInfo, const TRect& AParentRect,
                                  const TPYXConstraints& AConstraints, const TRect& AControlRect)
{
    // One axis at a time: a control at 80..120 in a parent of 0..100 gets -20 and lands on
    // 60..100.
    const auto shift = [](Integer AParentNear, Integer AParentFar, Integer ANear, Integer AFar) -> Int64 {
        if (ANear < AParentNear)
            return Int64(AParentNear) - ANear;
        if (AFar > AParentFar)
            return Int64(AParentFar) - AFar;
        return 0;
    };
    const Int64 dx = shift(AParentRect.Left, AParentRect.Right, AControlRect.Left, AControlRect.Right);
    const Int64 dy = shift(AParentRect.Top, AParentRect.Bottom, AControlRect.Top, AControlRect.Bottom);
    // A control already inside keeps its place info untouched, without a Changed call.
    if (dx == 0 && dy == 0)
        return;
    const TSize size{ToInteger(Int64(AControlRect.Right) - AControlRect.Left),
                     ToInteger(Int64(AControlRect.Bottom) - AControlRect.Top)};
    CalculatePlaceInfo(APlaceInfo, AParentRect, AConstraints, size,
                       TPoint{ToInteger(AControlRect.Left + dx), ToInteger(AControlRect.Top + dy)});
}

} // namespace v3
