#include "version2/SkinEditor/ORVOSEFrames.h"

#include "platform/rtl/StringUtils.h"
#include "version2/SkinEditor/ORVOSEDesignHelper.h"
#include "version2/SkinEditor/ORVOSEDesktop.h"

namespace v2 {

// The three frames named below register the same single interface, so the builder lambda is
// written once and the macro is removed right after its use.
#define ORVOSE_FRAME_INTERFACES(Class)                    \
    [](TClassBuilder<Class>& c) {                         \
        c.Implements<IORVO2SkinAdapter>();                \
    }
IMPLEMENT_CLASS(TORVOSEMainFrame, ORVOSE_FRAME_INTERFACES(TORVOSEMainFrame))
IMPLEMENT_CLASS(TORVOSEEqualizerFrame, ORVOSE_FRAME_INTERFACES(TORVOSEEqualizerFrame))
IMPLEMENT_CLASS(TORVOSEPlaylistContainer, ORVOSE_FRAME_INTERFACES(TORVOSEPlaylistContainer))
#undef ORVOSE_FRAME_INTERFACES
IMPLEMENT_CLASS(TORVOSEPanel, [](TClassBuilder<TORVOSEPanel>& c) {
    c.Implements<IORVOSESkinObject>();
    c.Implements<IORVOSESaveable>();
    c.Property(u"OnSkinChanged", &TORVOSEPanel::OnSkinChanged);
})
IMPLEMENT_CLASS(TORVOSETabCtrl)
IMPLEMENT_CLASS(TORVOSEPlaylistFrame, [](TClassBuilder<TORVOSEPlaylistFrame>& c) {
    c.Implements<IORVOSESkinObject>();
    c.Implements<IORVOSESaveable>();
    c.Implements<IORVOLayoutMinSize>();
    c.Implements<IORVO2SkinAdapter>();
})

namespace {

// Option bits handed to the texture properties. The upright bars and borders of the playlist use
// the margin set, panels and the horizontal bars use the tile set, and the main and equalizer
// pictures pass 0.
constexpr Byte StretchAndMargins = tpoViewParams | tpoMargins;
constexpr Byte StretchAndTiles = tpoViewParams | tpoTileParams;

void AddTexture(IORVOSEPropertySink* ASink, const UnicodeString& AName, TORVOTexture* ATexture, Byte AOptions,
                IORVOSESkinObject* AHost)
{
    ASink->AddProperty(New<TORVOSETextureProperty>(AName, ATexture, AOptions, AHost));
}

void AddPicture(IORVOSEPropertySink* ASink, const UnicodeString& AName, TORVOSkinBmp32* APicture,
                IORVOSESkinObject* AHost)
{
    ASink->AddProperty(New<TORVOSETextureProperty>(AName, APicture, 0, AHost));
}

// The property receives a copy of the number, not a link to the field. A host that offers integers
// must therefore copy the value back in its ApplyProperty, matching on the same name.
void AddInteger(IORVOSEPropertySink* ASink, const UnicodeString& AName, Integer AValue, IORVOSESkinObject* AHost)
{
    ASink->AddProperty(New<TORVOSEProperty>(AName, pkInteger, AValue, AHost));
}

void DrawTexture(TCanvas* ACanvas, TORVOTexture* ATexture, const TRect& ARect)
{
    // An empty texture or a rectangle without area is skipped. Callers depend on this, for
    // instance for the playlist's top bar, which has zero height while docked.
    if (!ATexture->Empty() && ARect.Width() > 0 && ARect.Height() > 0)
        ATexture->Draw(ACanvas, ARect);
}

// With AMaximum the control is locked to exactly this size; without it the size is only a lower
// limit and the control may grow. The limits change before the bounds, because a new size would
// otherwise be clamped to the limits of the previous skin.
void SetFixedSize(TControl* AControl, Integer AWidth, Integer AHeight, bool AMaximum)
{
    TSizeConstraints* constraints = AControl->Constraints();
    if (AMaximum) {
        constraints->SetMaxWidth(AWidth);
        constraints->SetMaxHeight(AHeight);
    }
    constraints->SetMinWidth(AWidth);
    constraints->SetMinHeight(AHeight);
    AControl->SetBounds(AControl->Left(), AControl->Top(), AWidth, AHeight);
}

// The frames hold elements: a custom one made beside a selected element lands
// in its frame, not in the layout box under the frame's panels.
void AcceptControls(TControl* AFrame)
{
    AFrame->SetControlStyle(AFrame->ControlStyle() | TControlStyle{csAcceptsControls});
}

} // namespace

// --- Main frame ----------------------------------------------------------------------------

TORVOSEMainFrame::TORVOSEMainFrame(TComponent* AOwner)
    : TORVOSEControl(AOwner), FClient(New<TORVOTexture>()), FDock(New<TORVOTexture>())
{
    AcceptControls(this);
}

TORVOSEMainFrame::~TORVOSEMainFrame()
{
    Free(FDock);
    Free(FClient);
}

// The dock texture holds two states stacked one above the other, so only half its height is
// visible at a time. A client of 300 by 100 with a dock 40 high gives a frame of 300 by 120. Both
// textures must be loaded before this runs.
void TORVOSEMainFrame::UpdateSize()
{
    FFixedWidth = FClient->Width();
    FFixedHeight = FClient->Height() + FDock->Height() / 2;
    SetFixedSize(this, FFixedWidth, FFixedHeight, true);
}

// Reports the size stored by the last UpdateSize, not the current textures, so a texture change
// counts only after that call.
void TORVOSEMainFrame::GetMinSize(Integer& AWidth, Integer& AHeight)
{
    AWidth = FFixedWidth;
    AHeight = FFixedHeight;
}

void TORVOSEMainFrame::GetProperties(IORVOSEPropertySink* ASink)
{
    AddTexture(ASink, u"Skin", FClient, 0, this);
    AddTexture(ASink, u"SkinDock", FDock, 0, this);
}

void TORVOSEMainFrame::Save(IORVOSESaveHelper* AHelper)
{
    AHelper->SaveTexture(u"BottomDock", FDock, false);
    AHelper->SaveTexture(u"MainClient", FClient, false);
}

// The size is computed once, after both textures are in, since it adds up their heights.
void TORVOSEMainFrame::LoadFromSkin(IORVOSkinPackageInfo* ASettings)
{
    ASettings->LoadTexture(FDock, u"BottomDock", true);
    ASettings->LoadTexture(FClient, u"MainClient", true);
    UpdateSize();
}

void TORVOSEMainFrame::Paint()
{
    TCanvas* canvas = Canvas();
    DrawTexture(canvas, FClient, {0, 0, Width(), FClient->Height()});
    if (const Integer h = FDock->Height() / 2; h > 0) {
        // The upper half of the dock texture is the look with the playlist undocked, the lower
        // half the one with it docked. For a texture 40 high, h is 20 and the source rows are 0 to
        // 20 or 20 to 40. The target is always the bottom h rows of the frame.
        const Integer top = PlaylistUndocked() ? 0 : h;
        FDock->DrawRect(canvas, {0, Height() - h, Width(), Height()}, {0, top, Width(), top + h});
    }
    TORVOSEDesignHelper::DrawSelection(canvas, ClientRect(), this);
}

// --- Equalizer frame -----------------------------------------------------------------------

TORVOSEEqualizerFrame::TORVOSEEqualizerFrame(TComponent* AOwner)
    : TORVOSEControl(AOwner), FPicture(New<TORVOTexture>())
{
    AcceptControls(this);
}

TORVOSEEqualizerFrame::~TORVOSEEqualizerFrame() { Free(FPicture); }

// The picture gives only the minimum size here, so the frame can be made larger, and Paint then
// draws the picture over the whole client area. The event comes last, when the new bounds are
// already set, and may be unassigned.
void TORVOSEEqualizerFrame::UpdateSize()
{
    SetFixedSize(this, FPicture->Width(), FPicture->Height(), false);
    if (OnUpdateBounds)
        OnUpdateBounds(this);
}

void TORVOSEEqualizerFrame::GetMinSize(Integer& AWidth, Integer& AHeight)
{
    AWidth = FPicture->Width();
    AHeight = FPicture->Height();
}

// Three of the four offsets can be edited. The bottom one has no property but is still kept in the
// rectangle, which Save writes whole.
void TORVOSEEqualizerFrame::GetProperties(IORVOSEPropertySink* ASink)
{
    AddTexture(ASink, u"Skin", FPicture, 0, this);
    AddInteger(ASink, u"BorderOffsetTop", FBorderOffsets.Top, this);
    AddInteger(ASink, u"BorderOffsetLeft", FBorderOffsets.Left, this);
    AddInteger(ASink, u"BorderOffsetRight", FBorderOffsets.Right, this);
}

// The names must match those given in GetProperties; the comparison ignores case. A name that
// matches none, such as u"Skin", changes no offset.
void TORVOSEEqualizerFrame::ApplyProperty(TORVOSEProperty* AProperty)
{
    if (SameText(AProperty->Name(), u"BorderOffsetTop"))
        FBorderOffsets.Top = AProperty->Value();
    else if (SameText(AProperty->Name(), u"BorderOffsetLeft"))
        FBorderOffsets.Left = AProperty->Value();
    else if (SameText(AProperty->Name(), u"BorderOffsetRight"))
        FBorderOffsets.Right = AProperty->Value();
    // Runs for every property, because a new picture changes the frame's size and a new offset has
    // to reach the OnUpdateBounds handler.
    UpdateSize();
}

void TORVOSEEqualizerFrame::Save(IORVOSESaveHelper* AHelper)
{
    AHelper->WriteRect(u"EquaForm", u"Extends", FBorderOffsets);
    AHelper->SaveTexture(u"MainEquaFrame", FPicture, false);
}

void TORVOSEEqualizerFrame::LoadFromSkin(IORVOSkinPackageInfo* ASettings)
{
    ASettings->ReadEquaExtends(FBorderOffsets);
    ASettings->LoadTexture(FPicture, u"MainEquaFrame", true);
    UpdateSize();
}

void TORVOSEEqualizerFrame::Paint()
{
    DrawTexture(Canvas(), FPicture, ClientRect());
    TORVOSEDesignHelper::DrawSelection(Canvas(), ClientRect(), this);
}

// --- Panel ---------------------------------------------------------------------------------

void TORVOSEPanel::AssignParameters(TControl* ASource)
{
    // Any TORVOPanel will do as the source, not just a designable one. A source of another type,
    // or null, leaves this panel unchanged.
    if (auto* source = dynamic_cast<TORVOPanel*>(ASource)) {
        Texture()->Assign(source->Texture());
        Invalidate();
    }
}

void TORVOSEPanel::GetProperties(IORVOSEPropertySink* ASink) { AddTexture(ASink, u"Skin", Texture(), StretchAndTiles, this); }

void TORVOSEPanel::Save(IORVOSESaveHelper* AHelper) { AHelper->SaveTexture(Name(), Texture(), false); }

// The base class handles the new image first, so the handler sees the panel already updated. An
// unassigned event is skipped.
void TORVOSEPanel::ImageChanged()
{
    TORVOPanel::ImageChanged();
    if (OnSkinChanged)
        OnSkinChanged(this);
}

void TORVOSEPanel::Paint()
{
    TORVOPanel::Paint();
    // What DrawExtras adds lies over the panel's texture and under the selection marks; moving it
    // after them would cover the marks.
    DrawExtras();
    TORVOSEDesignHelper::DrawSelection(Canvas(), ClientRect(), this);
    TORVOSEDesignHelper::DrawTileSelection(Canvas(), ClientRect(), this, Texture()->TileSpans());
}

void TORVOSEPanel::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TORVOPanel::MouseDown(Button, Shift, X, Y);
    SelectElement(this);
}

// --- Tab strip -----------------------------------------------------------------------------

TORVOSETabCtrl::TORVOSETabCtrl(TComponent* AOwner)
    : TORVOSEPanel(AOwner), FNext(New<TORVOSkinBmp32>()), FPrev(New<TORVOSkinBmp32>()),
      FActiveTab(New<TORVOSkinBmp32>()), FNormalTab(New<TORVOSkinBmp32>()), FActiveFont(New<TFont>()),
      FNormalFont(New<TFont>())
{
}

// The strip owns its four pictures and two fonts. The properties made in GetProperties refer to
// the same objects, so they must not be used after the strip is gone.
TORVOSETabCtrl::~TORVOSETabCtrl()
{
    for (TObject* owned : std::initializer_list<TObject*>{FNormalFont, FActiveFont, FNormalTab, FActiveTab, FPrev, FNext})
        Free(owned);
}

// The panel's own texture is loaded first, then the tab parts. Missing integers read as 0, which
// puts both scroll buttons on the right and leaves texts and tabs without offsets.
void TORVOSETabCtrl::LoadFromSkin(IORVOSkinPackageInfo* ASettings)
{
    TORVOSEPanel::LoadFromSkin(ASettings);
    for (auto [picture, name] : {std::pair{FNext, u"TCN"}, std::pair{FPrev, u"TCP"}}) {
        ASettings->LoadTexture(picture, name, true);
        // Each scroll button picture is divided into four frames. Sample measures frame 0 and
        // DrawExtras draws it, so the count has to be set before either runs.
        picture->SetFrameCount(4);
    }
    ASettings->LoadTexture(FActiveTab, u"ActiveTab", true);
    ASettings->LoadTexture(FNormalTab, u"CustomTab", true);
    ASettings->ReadFont(Name(), u"ActiveTab", FActiveFont);
    ASettings->ReadFont(Name(), u"CustomTab", FNormalFont);
    ButtonsLeftRight = ASettings->ReadInteger(Name(), u"ScrollBtnPlacement", 0) != 0;
    ActiveTextTop = ASettings->ReadInteger(Name(), u"ActiveTabTextOffset", 0);
    NormalTextTop = ASettings->ReadInteger(Name(), u"CustomTabTextOffset", 0);
    ActiveMargin = ASettings->ReadInteger(Name(), u"ActiveTabMargineOffset", 0);
    NormalMargin = ASettings->ReadInteger(Name(), u"CustomTabMargineOffset", 0);
    TabsOffset = ASettings->ReadInteger(Name(), u"Offset", 0);
}

// Places one active and two normal tabs side by side, then the scroll buttons. With an offset of
// 5, buttons 16 wide and tabs 60 and 50 wide, placement left and right starts the tabs at 21, 81
// and 131. In a strip 300 wide the next button takes 284 to 300 and the previous one 0 to 16. With
// both on the right, the previous button takes 268 to 284 and the tabs start at 5. Tabs are not
// clipped against the buttons.
TORVOSETabSample TORVOSETabCtrl::Sample()
{
    TORVOSETabSample sample;
    const Integer nextWidth = FNext->GetFrameRect(0).Width(), prevWidth = FPrev->GetFrameRect(0).Width();
    Integer x = TabsOffset + (ButtonsLeftRight ? prevWidth : 0);
    TORVOSkinBmp32* pictures[3] = {FActiveTab, FNormalTab, FNormalTab};
    for (Integer i = 0; i < 3; ++i) {
        sample.Tabs[i] = {x, 0, x + pictures[i]->Width(), pictures[i]->Height()};
        x += pictures[i]->Width();
    }
    sample.NextButton = {Width() - nextWidth, 0, Width(), FNext->Height()};
    const Integer prevLeft = ButtonsLeftRight ? 0 : sample.NextButton.Left - prevWidth;
    sample.PrevButton = {prevLeft, 0, prevLeft + prevWidth, FPrev->Height()};
    return sample;
}

// The text area loses the margin plus 2 pixels on both sides. ATextTop moves only the top edge,
// and the text is centred vertically in what remains, so an offset of 6 lowers it by about 3
// pixels.
void TORVOSETabCtrl::DrawTab(const TRect& ARect, TORVOSkinBmp32* APicture, TFont* AFont, Integer AMargin,
                             Integer ATextTop)
{
    HDC dc = Canvas()->Handle();
    APicture->Draw(dc, ARect);
    // The font and the clear brush are set through the canvas after the picture is drawn, and the
    // handle for the text is asked for after them, so that they are in effect when the text is
    // drawn.
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(AFont);
    canvas->Brush()->SetStyle(bsClear);
    TRect text{ARect.Left + AMargin + 2, ARect.Top + ATextTop, ARect.Right - AMargin - 2, ARect.Bottom};
    WideDrawText(canvas->Handle(), u"Tab Text", text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// All positions come from one Sample call, so tabs and buttons agree. The buttons are drawn after
// the tabs and cover them where they overlap in a narrow strip.
void TORVOSETabCtrl::DrawExtras()
{
    const TORVOSETabSample sample = Sample();
    DrawTab(sample.Tabs[0], FActiveTab, FActiveFont, ActiveMargin, ActiveTextTop);
    DrawTab(sample.Tabs[1], FNormalTab, FNormalFont, NormalMargin, NormalTextTop);
    DrawTab(sample.Tabs[2], FNormalTab, FNormalFont, NormalMargin, NormalTextTop);
    HDC dc = Canvas()->Handle();
    FNext->DrawFrame(dc, sample.NextButton, 0);
    FPrev->DrawFrame(dc, sample.PrevButton, 0);
}

void TORVOSETabCtrl::AssignParameters(TControl* ASource)
{
    // Stricter than the panel: the source must be a tab strip too. With a plain panel nothing is
    // copied, not even the background texture.
    auto* source = dynamic_cast<TORVOSETabCtrl*>(ASource);
    if (!source)
        return;
    // The pictures and fonts are assigned into this strip's own objects and the pointers stay
    // separate, so both strips can free theirs.
    TORVOSEPanel::AssignParameters(ASource);
    AssignSkinBitmap(FNext, source->FNext);
    AssignSkinBitmap(FPrev, source->FPrev);
    AssignSkinBitmap(FActiveTab, source->FActiveTab);
    AssignSkinBitmap(FNormalTab, source->FNormalTab);
    FActiveFont->Assign(source->FActiveFont);
    FNormalFont->Assign(source->FNormalFont);
    ButtonsLeftRight = source->ButtonsLeftRight;
    ActiveTextTop = source->ActiveTextTop;
    NormalTextTop = source->NormalTextTop;
    ActiveMargin = source->ActiveMargin;
    NormalMargin = source->NormalMargin;
    TabsOffset = source->TabsOffset;
    Invalidate();
}

void TORVOSETabCtrl::GetProperties(IORVOSEPropertySink* ASink)
{
    TORVOSEPanel::GetProperties(ASink);
    // The item order carries the meaning: index 0 is u"Right" and index 1 is u"Left - Right",
    // matching ButtonsLeftRight as false and true. ApplyProperty and the saved number use the same
    // coding.
    auto* placement = New<TORVOSEComboProperty>(u"ScrollButtonPlacement", ButtonsLeftRight ? 1 : 0, this);
    placement->Items()->Add(u"Right");
    placement->Items()->Add(u"Left - Right");
    ASink->AddProperty(placement);
    AddPicture(ASink, u"SkinNextBtn", FNext, this);
    AddPicture(ASink, u"SkinPrevBtn", FPrev, this);
    AddInteger(ASink, u"TabsOffset", TabsOffset, this);
    AddPicture(ASink, u"TabActiveSkin", FActiveTab, this);
    AddInteger(ASink, u"TabActiveTextOffsetTop", ActiveTextTop, this);
    AddInteger(ASink, u"TabActiveTextOffsetHorizontal", ActiveMargin, this);
    AddPicture(ASink, u"TabCustomSkin", FNormalTab, this);
    AddInteger(ASink, u"TabCustomTextOffsetTop", NormalTextTop, this);
    AddInteger(ASink, u"TabCustomTextOffsetHorizontal", NormalMargin, this);
    ASink->AddProperty(New<TORVOSEProperty>(u"TabActiveTextFont", pkFont, FActiveFont, this));
    ASink->AddProperty(New<TORVOSEProperty>(u"TabNormalTextFont", pkFont, FNormalFont, this));
}

// Only the placement and the integer values are copied back, each matched by its name from
// GetProperties. Pictures and fonts are handed out as objects and edited in place, so for them no
// branch matches and only the repaint below is needed.
void TORVOSETabCtrl::ApplyProperty(TORVOSEProperty* AProperty)
{
    const UnicodeString& name = AProperty->Name();
    const Integer value = AProperty->Value();
    if (SameText(name, u"ScrollButtonPlacement"))
        ButtonsLeftRight = value != 0;
    else if (SameText(name, u"TabsOffset"))
        TabsOffset = value;
    else if (SameText(name, u"TabActiveTextOffsetTop"))
        ActiveTextTop = value;
    else if (SameText(name, u"TabActiveTextOffsetHorizontal"))
        ActiveMargin = value;
    else if (SameText(name, u"TabCustomTextOffsetTop"))
        NormalTextTop = value;
    else if (SameText(name, u"TabCustomTextOffsetHorizontal"))
        NormalMargin = value;
    Invalidate();
}

// The keys have to stay identical to those in LoadFromSkin, including the spelling "Margine", or a
// saved strip would come back with default values. They differ from the property names shown in
// the designer, such as u"TabActiveTextOffsetHorizontal" for u"ActiveTabMargineOffset".
void TORVOSETabCtrl::Save(IORVOSESaveHelper* AHelper)
{
    TORVOSEPanel::Save(AHelper);
    SaveSkinBitmap(AHelper, u"TCN", FNext);
    SaveSkinBitmap(AHelper, u"TCP", FPrev);
    SaveSkinBitmap(AHelper, u"ActiveTab", FActiveTab);
    SaveSkinBitmap(AHelper, u"CustomTab", FNormalTab);
    AHelper->WriteFont(Name(), u"ActiveTab", FActiveFont);
    AHelper->WriteFont(Name(), u"CustomTab", FNormalFont);
    AHelper->WriteInteger(Name(), u"ScrollBtnPlacement", ButtonsLeftRight ? 1 : 0);
    AHelper->WriteInteger(Name(), u"ActiveTabTextOffset", ActiveTextTop);
    AHelper->WriteInteger(Name(), u"CustomTabTextOffset", NormalTextTop);
    AHelper->WriteInteger(Name(), u"ActiveTabMargineOffset", ActiveMargin);
    AHelper->WriteInteger(Name(), u"CustomTabMargineOffset", NormalMargin);
    AHelper->WriteInteger(Name(), u"Offset", TabsOffset);
}

// --- Playlist frame ------------------------------------------------------------------------

TORVOSEPlaylistFrame::TORVOSEPlaylistFrame(TComponent* AOwner)
    : TORVOSELayoutBox(AOwner), FBottomBar(New<TORVOTexture>()), FLeftBar(New<TORVOTexture>()),
      FRightBar(New<TORVOTexture>()), FTopDock(New<TORVOTexture>())
{
    // In design mode the two buttons are not made, which is why the other methods test them before
    // use.
    if (ComponentState().Contains(csDesigning))
        return;
    // The frame is both owner and parent of the buttons. Ownership frees them with the frame, so
    // the destructor handles only the textures.
    auto button = [this](const UnicodeString& AName, const UnicodeString& AHint) {
        auto* made = new TORVOSEBtnEx(this);
        made->SetName(AName);
        made->SetHint(AHint);
        made->FrameButton = true;
        made->SetParent(this);
        return made;
    };
    FClose = button(u"PlsClose", u"Button: Hide Playlist Frame");
    FMenu = button(u"PlsMenu", u"Button: Playlist Main Menu");
}

TORVOSEPlaylistFrame::~TORVOSEPlaylistFrame()
{
    for (TObject* owned : std::initializer_list<TObject*>{FTopDock, FRightBar, FLeftBar, FBottomBar})
        Free(owned);
}

// The top bar takes room only while the playlist is undocked. GetPadding and Paint both ask here,
// so the space reserved and the bar drawn stay equal.
Integer TORVOSEPlaylistFrame::TopDockHeight() const
{
    return PlaylistUndocked() ? FTopDock->Height() : 0;
}

// The rectangle carries four thicknesses, not coordinates: Right and Bottom are the widths to take
// off those sides.
void TORVOSEPlaylistFrame::GetPadding(TRect& APadding)
{
    APadding = {FLeftBar->Width(), TopDockHeight(), FRightBar->Width(), FBottomBar->Height()};
}

// Shrinks the area for child controls by the bars. With bars of 10 left, 20 top, 12 right and 30
// bottom, an area of 0, 0, 400, 300 becomes 10, 20, 388, 270; docked, its top stays 0.
void TORVOSEPlaylistFrame::AdjustClientRect(TRect& ARect)
{
    TRect padding;
    GetPadding(padding);
    ARect = {ARect.Left + padding.Left, ARect.Top + padding.Top, ARect.Right - padding.Right,
             ARect.Bottom - padding.Bottom};
    if (ComponentState().Contains(csDesigning))
        return;
    // The layout pass also updates the close and menu buttons, which show only while the playlist
    // is undocked. A change of the docked state therefore reaches them at the next alignment.
    for (TControl* button : {static_cast<TControl*>(FClose), static_cast<TControl*>(FMenu)})
        if (button)
            button->SetVisible(PlaylistUndocked());
}

void TORVOSEPlaylistFrame::GetProperties(IORVOSEPropertySink* ASink)
{
    AddTexture(ASink, u"SkinBottomBar", FBottomBar, StretchAndTiles, this);
    AddTexture(ASink, u"SkinLeftBar", FLeftBar, StretchAndMargins, this);
    AddTexture(ASink, u"SkinRightBar", FRightBar, StretchAndMargins, this);
    AddTexture(ASink, u"SkinTopBar", FTopDock, StretchAndTiles, this);
}

void TORVOSEPlaylistFrame::Save(IORVOSESaveHelper* AHelper)
{
    AHelper->SaveTexture(u"PlsBottomBar", FBottomBar, false);
    AHelper->SaveTexture(u"PlsLeftBar", FLeftBar, false);
    AHelper->SaveTexture(u"PlsRightBar", FRightBar, false);
    AHelper->SaveTexture(u"PlsTopDock", FTopDock, false);
    // The arrangement of the elements inside the frame is written as XML next to the four bar
    // textures.
    AHelper->WriteLayoutXML(1, SaveLayout());
}

void TORVOSEPlaylistFrame::LoadFromSkin(IORVOSkinPackageInfo* ASettings)
{
    // The minimum size left from the previous skin is cleared first; zero means no limit, so a
    // smaller skin is not held at the old size.
    Constraints()->SetMinWidth(0);
    Constraints()->SetMinHeight(0);
    ASettings->LoadTexture(FTopDock, u"PlsTopDock", true);
    ASettings->LoadTexture(FLeftBar, u"PlsLeftBar", true);
    ASettings->LoadTexture(FRightBar, u"PlsRightBar", true);
    ASettings->LoadTexture(FBottomBar, u"PlsBottomBar", true);
    if (FMenu)
        ASettings->LoadObject(FMenu, 2);
    if (FClose)
        ASettings->LoadObject(FClose, 2);
}

// The top and bottom bars span the full width and the side bars fill the height between them. In a
// frame of 400 by 300 with bars of 20 and 30, the side bars run from 20 to 270. Docked, the top
// bar has no height and the side bars begin at 0.
void TORVOSEPlaylistFrame::Paint()
{
    TCanvas* canvas = Canvas();
    const Integer t = TopDockHeight(), b = FBottomBar->Height(), w = Width(), h = Height();
    const TRect top{0, 0, w, t}, left{0, t, FLeftBar->Width(), h - b};
    const TRect right{w - FRightBar->Width(), t, w, h - b}, bottom{0, h - b, w, h};
    DrawTexture(canvas, FTopDock, top);
    DrawTexture(canvas, FLeftBar, left);
    DrawTexture(canvas, FRightBar, right);
    DrawTexture(canvas, FBottomBar, bottom);
    TORVOSEDesignHelper::DrawSelection(canvas, ClientRect(), this);
    // Every bar gets its tile marks from its own texture and inside its own rectangle, the same
    // ones used for drawing above.
    for (auto [texture, rect] : {std::pair{FTopDock, top}, std::pair{FLeftBar, left}, std::pair{FRightBar, right},
                                 std::pair{FBottomBar, bottom}})
        TORVOSEDesignHelper::DrawTileSelection(canvas, rect, this, texture->TileSpans());
}

void TORVOSEPlaylistFrame::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    // The layout box handles the click first; the frame is selected afterwards.
    TORVOSELayoutBox::MouseDown(Button, Shift, X, Y);
    SelectElement(this);
}

// --- Playlist container --------------------------------------------------------------------

TORVOSEPlaylistContainer::TORVOSEPlaylistContainer(TComponent* AOwner)
    : TORVOSEControl(AOwner), FLeft(New<TORVOTexture>()), FRight(New<TORVOTexture>())
{
    AcceptControls(this);
    if (ComponentState().Contains(csDesigning))
        return;
    // Owned by the form, so that the frame loads it with the other elements.
    FScroll = new TORVOSEScroll(AOwner ? AOwner : this);
    FScroll->SetName(u"PlaylistScroll");
    FScroll->SetParent(this);
    // The scroll bar can have another owner than this container and may be destroyed before it.
    // This request makes sure Notification hears of that.
    FScroll->FreeNotification(this);
}

TORVOSEPlaylistContainer::~TORVOSEPlaylistContainer()
{
    // The scroll bar is freed here although the form may own it. If the form has already destroyed
    // it, Notification has set the pointer to null and it is not freed twice.
    Free(FScroll);
    Free(FRight);
    Free(FLeft);
}

void TORVOSEPlaylistContainer::Notification(TComponent* AComponent, TOperation AOperation)
{
    TORVOSEControl::Notification(AComponent, AOperation);
    // Drops the pointer when the scroll bar goes away, so that later layout passes and the
    // destructor don't touch a dead object.
    if (AOperation == opRemove && AComponent == FScroll)
        FScroll = nullptr;
}

// Besides shrinking the area, this positions the scroll bar along the right border. In an area 300
// wide with borders of 5 and a bar 16 wide, the bar takes 279 to 295 and the children get 5 to
// 279. Without a scroll bar only the borders are taken off.
void TORVOSEPlaylistContainer::AdjustClientRect(TRect& ARect)
{
    ARect.Left += FLeft->Width();
    ARect.Right -= FRight->Width();
    if (!FScroll)
        return;
    const Integer width = FScroll->Width();
    FScroll->SetBounds(ARect.Right - width, ARect.Top, width, ARect.Height());
    ARect.Right -= width;
}

void TORVOSEPlaylistContainer::GetMinSize(Integer& AWidth, Integer& AHeight)
{
    // Leaves 20 pixels beside the scroll bar, so a bar 16 wide gives a minimum of 36; without one
    // the minimum is 20.
    AWidth = (FScroll ? FScroll->Width() : 0) + 20;
    AHeight = 130;
}

void TORVOSEPlaylistContainer::GetProperties(IORVOSEPropertySink* ASink)
{
    AddTexture(ASink, u"SkinBorderLeft", FLeft, StretchAndMargins, this);
    AddTexture(ASink, u"SkinBorderRight", FRight, StretchAndMargins, this);
}

// The property itself doesn't matter: both are border textures, and a new one may have another
// width. Realign therefore moves the scroll bar and children before the repaint.
void TORVOSEPlaylistContainer::ApplyProperty(TORVOSEProperty*)
{
    Realign();
    Invalidate();
}

void TORVOSEPlaylistContainer::Save(IORVOSESaveHelper* AHelper)
{
    AHelper->SaveTexture(u"PlsLBrdr", FLeft, false);
    AHelper->SaveTexture(u"PlsRBrdr", FRight, false);
}

void TORVOSEPlaylistContainer::LoadFromSkin(IORVOSkinPackageInfo* ASettings)
{
    ASettings->LoadTexture(FLeft, u"PlsLBrdr", true);
    ASettings->LoadTexture(FRight, u"PlsRBrdr", true);
    // Border widths come from the textures, so the layout is redone only after both are loaded.
    Realign();
}

// Each border keeps its texture's width and runs the full height. The area between them is left to
// the child controls and the scroll bar.
void TORVOSEPlaylistContainer::Paint()
{
    TCanvas* canvas = Canvas();
    DrawTexture(canvas, FLeft, {0, 0, FLeft->Width(), Height()});
    DrawTexture(canvas, FRight, {Width() - FRight->Width(), 0, Width(), Height()});
    TORVOSEDesignHelper::DrawSelection(canvas, ClientRect(), this);
}

} // namespace v2
