// The popup menu component, its items, the menu style and the building
// routines.
#include "NUX/UI/NUX.UI.PopupMenu.h"

#include <algorithm>

#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Graphics/NUX.Graphics.FormattedText.h"
#include "NUX/Graphics/NUX.Graphics.Layers.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "NUX/Graphics/NUX.Utils.DPIAware.h"
#include "NUX/UI/NUX.UI.ImageList.h"
#include "platform/gfx/Gdi.h"
#include "platform/win/Windows.h"

namespace {

TRect CenteredIn(const TRect& R, const TSize& S)
{
    // An image of 16 in a space of 22 starts at 3 and ends at 19. One larger than the space sticks
    // out on both sides, so callers have to clip.
    const Integer x = R.Left + (R.Width() - S.cx) / 2, y = R.Top + (R.Height() - S.cy) / 2;
    return {x, y, x + S.cx, y + S.cy};
}

void DrawGlyphCentered(HDC DC, TNUXGlyph* AGlyph, const TRect& R, Integer ADPI, bool AEnabled)
{
    // The DPI is set first because the frame size read in the next step depends on it. The glyph
    // keeps this DPI afterwards.
    AGlyph->SetTargetDPI(ADPI);
    AGlyph->Draw(DC, CenteredIn(R, AGlyph->FrameSize()), AEnabled, 255);
}

// Another menu's PopupComponent, through the NUX menu's own setter when it
// is one (which follows the component).
void SetMenuPopupComponent(TPopupMenu* AMenu, TComponent* AComponent)
{
    if (auto* menu = dynamic_cast<TNUXPopupMenu*>(AMenu))
        menu->SetPopupComponent(AComponent);
    else
        AMenu->SetPopupComponent(AComponent);
}

} // namespace

// --- Style -------------------------------------------------------------------------

void TNUXStyleMenu::InitializeResources()
{
    // The rectangle holds four margin widths and not coordinates, so it stands for a border of 2
    // on each side before scaling.
    Borders()->InitailizeDefaults(u"Popup.Margins.Borders", TRect{2, 2, 2, 2});
    ColorBorder1()->InitailizeDefaults(u"Popup.Colors.Border1", false);
    ColorBorder2()->InitailizeDefaults(u"Popup.Colors.Border2", false);
    Font()->InitailizeDefaults(u"Popup.Fonts.Default");
    FontDisabled()->InitailizeDefaults(u"Popup.Fonts.Disabled");
    FontSelected()->InitailizeDefaults(u"Popup.Fonts.Selected");
    Texture()->InitailizeDefaults(u"Popup.Textures.General");
    TextureGutter()->InitailizeDefaults(u"Popup.Textures.Gutter");
    TextureSeparator()->InitailizeDefaults(u"Popup.Textures.Separator");
}

Integer TNUXStyleMenu::ItemHeight()
{
    // The background texture decides the height of a row. A missing or very flat one still gives
    // 1, so items and scroll buttons never get a height of zero.
    const Integer h = Texture()->FrameHeight();
    return h < 2 ? 1 : h;
}

void TNUXStyleMenu::DrawBackground(TCanvas* ACanvas, const TRect& R, bool ASelected)
{
    HDC dc = ACanvas->Handle();
    // In a rectangle narrower than the gutter, the split stops at the right edge and the second
    // part becomes empty instead of reversed. Frame 0 is the normal look and frame 1 the selected
    // one.
    const Integer split = std::min(R.Right, R.Left + ItemGutterWidth());
    TextureGutter()->Draw(dc, TRect{R.Left, R.Top, split, R.Bottom}, Integer(ASelected));
    Texture()->Draw(dc, TRect{split, R.Top, R.Right, R.Bottom}, Integer(ASelected));
}

void TNUXStyleMenu::DrawBorder(TCanvas* ACanvas, const TRect& R)
{
    HDC dc = ACanvas->Handle();
    // With a second color, the outermost line is in the first color and the rest of the border in
    // the second. Without one, the whole border takes the first color. The fill covers the inside
    // too, so the caller must clip that out.
    const bool noFill = ColorBorder2()->Value() == TAlphaColorNone;
    FillRectWithColor(dc, R, (noFill ? ColorBorder1() : ColorBorder2())->AsColor());
    FrameRectWithColor(dc, R, ColorBorder1()->AsColor());
}

void TNUXStyleMenu::DrawSeparator(TCanvas* ACanvas, const TRect& R)
{
    TNUXResourceTexture* separator = TextureSeparator();
    HDC dc = ACanvas->Handle();
    if (!separator->ImageScaleFactor() || !separator->ImageScaleFactor()->Assigned()) {
        separator->Draw(dc, R, 0);
        return;
    }
    // Scaled: the gutter part of the line and the rest are stretched apart,
    // so that the gutter part stays as wide as the scaled gutter.
    const TNUXScaleFactor* factor = separator->ImageScaleFactor();
    const Integer gutterWidth = factor->Revert(ItemGutterWidth());
    const TSize lineSize = factor->Revert(separator->FrameSize());
    // A layer without width or height could hold no line, so nothing is drawn.
    if (gutterWidth + lineSize.cx <= 0 || lineSize.cy <= 0)
        return;
    TNUXAlphaLayer layer(gutterWidth + lineSize.cx, lineSize.cy);
    separator->Draw(layer.Handle(), TRect{0, 0, layer.Width(), layer.Height()}, 0);
    const Integer split = std::min(R.Right, R.Left + ItemGutterWidth());
    // The first 24 units of the layer fill the 36 wide gutter of the example, and the rest of the
    // layer is stretched over the remaining width. The split is found as in DrawBackground, so
    // line and background meet at the same place.
    AlphaBlendDC(dc, layer.Handle(), TRect{R.Left, R.Top, split, R.Bottom}, TRect{0, 0, gutterWidth, lineSize.cy}, 255,
                 true);
    AlphaBlendDC(dc, layer.Handle(), TRect{split, R.Top, R.Right, R.Bottom},
                 TRect{gutterWidth, 0, layer.Width(), lineSize.cy}, 255, true);
}

void TNUXStyleMenu::DrawItem(TCanvas* ACanvas, const TRect& R, bool AEnabled, bool AIsDefault, bool ASelected,
                             TShortCut AShortCut, const UnicodeString& AText)
{
    // MulDiv rounds before the doubling, so the indent is even: 4 at 96 DPI, 6 at 144, and also 6
    // at 120, where 2.5 is rounded to 3.
    const Integer indent = MulDiv(2, Texture()->TargetDPI(), 96) * 2;
    const TRect r{R.Left + ItemGutterWidth() + indent, R.Top, R.Right - indent, R.Bottom};
    AssignFontParams(ACanvas, ASelected, AEnabled, AIsDefault);
    // Caption and shortcut share one rectangle, one at its left and one at its right. Only the
    // width worked out by the item control keeps them apart.
    DrawText(ACanvas, r, AText);
    if (AShortCut != 0)
        DrawSingleLineText(ACanvas->Handle(), ShortCutToText(AShortCut), r, taRightJustify, taVerticalCenter, false);
}

void TNUXStyleMenu::AssignFontParams(TCanvas* ACanvas, bool ASelected, bool AEnabled, bool AIsDefault)
{
    // Disabled wins over selected, so a disabled item under the pointer keeps its disabled font.
    TNUXResourceFont* font = !AEnabled ? FontDisabled() : ASelected ? FontSelected() : Font();
    ACanvas->Font()->Assign(font);
    // Bold is added to the canvas font only, after the copy, so the font resource of the style
    // stays unchanged. The clear brush lets the texture show behind the text.
    if (AIsDefault)
        ACanvas->Font()->SetStyle(ACanvas->Font()->Style() | TFontStyles{fsBold});
    ACanvas->Brush()->SetStyle(bsClear);
}

void TNUXStyleMenu::DrawText(TCanvas* ACanvas, const TRect& R, const UnicodeString& AText)
{
    // The hotkey mark is not drawn: keys select by it, not by the mouse.
    DrawSingleLineText(ACanvas->Handle(), StripHotkey(AText), R, taLeftJustify, taVerticalCenter, true);
}

// Only one image is drawn, the first that applies: the check mark, the item's own glyph, its
// bitmap, then the menu's image list. A checked item therefore shows its mark in place of its
// glyph.
void TNUXStyleMenu::DrawItemImage(TCanvas* ACanvas, const TRect& R, bool ASelected, TMenuItem* AItem)
{
    HDC dc = ACanvas->Handle();
    const Integer saved = SaveDC(dc);
    try {
        IntersectClipRectByRect(dc, R);
        TComPtr<INUXGlyph> glyphSource;
        TNUXGlyph* glyph = Supports(AItem, glyphSource) ? glyphSource->GetGlyph() : nullptr;
        if (AItem->Checked()) {
            // Check marks use gutter frames 2 and 3, radio marks 4 and 5, the higher one of each
            // pair when selected. A gutter texture with four frames thus has its own check marks
            // but takes radio marks from the button textures.
            const Integer frame = 2 * Integer(AItem->RadioItem()) + Integer(ASelected) + 2;
            if (TextureGutter()->FrameCount() > frame) {
                TextureGutter()->Draw(dc, R, frame);
            } else {
                // The check-box texture's checked frames (normal, hover), at
                // this style's DPI through a linked copy.
                BeginUpdate();
                // The helper texture lives for this one drawing. Both ways out free it and leave
                // the update block, so that painting is not taken for a change of the style.
                TNUXResourceTexture* mark = New<TNUXResourceTexture>(this);
                try {
                    mark->SetID(AItem->RadioItem() ? u"Buttons.Textures.RadioBox" : u"Buttons.Textures.CheckBox");
                    mark->SetTargetDPI(TargetDPI());
                    mark->Draw(dc, CenteredIn(R, mark->FrameSize()), 5 + Integer(ASelected));
                } catch (...) {
                    Free(mark);
                    CancelUpdate();
                    throw;
                }
                Free(mark);
                CancelUpdate();
            }
        } else if (glyph && !glyph->Empty()) {
            DrawGlyphCentered(dc, glyph, R, TargetDPI(), AItem->Enabled());
        } else if (AItem->HasBitmap()) {
            TNUXGlyph* temp = New<TNUXGlyph>(nullptr);
            try {
                // The bitmap is taken as made for 96 DPI. DrawGlyphCentered then sets the real DPI
                // on the temporary glyph, which brings it to the size of the menu.
                temp->ImportFromImage(AItem->Bitmap(), 96);
                DrawGlyphCentered(dc, temp, R, TargetDPI(), AItem->Enabled());
            } catch (...) {
                Free(temp);
                throw;
            }
            Free(temp);
        } else if (TMenu* menu = AItem->GetParentMenu(); menu && menu->Images() && AItem->ImageIndex() >= 0) {
            // An image index below 0 means that the item has no image.
            const TSize size = ImageListSize(menu->Images(), TargetDPI());
            ImageListDraw(ACanvas, CenteredIn(R, size), menu->Images(), AItem->Enabled(), AItem->ImageIndex());
        }
    } catch (...) {
        RestoreDC(dc, saved);
        throw;
    }
    RestoreDC(dc, saved);
}

void TNUXPopupStyle::DrawText(TCanvas* ACanvas, const TRect& R, const UnicodeString& AText)
{
    // The text goes to the formatter as it is, without the removal of the hotkey mark that the
    // plain drawing does.
    if (FAllowBBCodes)
        DrawFormattedText(ACanvas, AText, R, taLeftJustify, taVerticalCenter, false);
    else
        TNUXStyleMenu::DrawText(ACanvas, R, AText);
}

void TNUXPopupStyle::SetAllowBBCodes(bool Value)
{
    if (FAllowBBCodes == Value)
        return;
    FAllowBBCodes = Value;
    Changed({apcContent});
}

void TNUXPopupStyle::DoAssign(TPersistent* Source)
{
    // Written to the field and not through SetAllowBBCodes, so it raises no change of its own, and
    // it is in place before the inherited part is copied. A source of another class leaves the
    // flag as it is.
    if (auto* style = dynamic_cast<TNUXPopupStyle*>(Source))
        FAllowBBCodes = style->FAllowBBCodes;
    TNUXStyleMenu::DoAssign(Source);
}

void TNUXPopupStyle::DoReset()
{
    // Must stay equal to the default given for the property below, as a value equal to that
    // default is not stored.
    FAllowBBCodes = false;
    TNUXStyleMenu::DoReset();
}

IMPLEMENT_CLASS(TNUXStyleMenu, [](TClassBuilder<TNUXStyleMenu>& c) {
    using S = TNUXStyle;
    // One getter and setter serve all resources of a kind, and the index picks which one. Each
    // kind counts from 0 on its own, so a wrong index would silently swap two resources, such as
    // the normal and the disabled font.
    c.Property(u"Borders", &S::GetMargins, &S::SetMargins).Index(0).Stored(&S::IsMarginsStored);
    c.Property(u"ColorBorder1", &S::GetColor, &S::SetColor).Index(0).Stored(&S::IsColorStored);
    c.Property(u"ColorBorder2", &S::GetColor, &S::SetColor).Index(1).Stored(&S::IsColorStored);
    c.Property(u"Font", &S::GetFont, &S::SetFont).Index(0).Stored(&S::IsFontStored);
    c.Property(u"FontDisabled", &S::GetFont, &S::SetFont).Index(1).Stored(&S::IsFontStored);
    c.Property(u"FontSelected", &S::GetFont, &S::SetFont).Index(2).Stored(&S::IsFontStored);
    c.Property(u"Texture", &S::GetTexture, &S::SetTexture).Index(0).Stored(&S::IsTextureStored);
    c.Property(u"TextureGutter", &S::GetTexture, &S::SetTexture).Index(1).Stored(&S::IsTextureStored);
    c.Property(u"TextureSeparator", &S::GetTexture, &S::SetTexture).Index(2).Stored(&S::IsTextureStored);
})

IMPLEMENT_CLASS(TNUXPopupStyle, [](TClassBuilder<TNUXPopupStyle>& c) {
    c.Property(u"AllowBBCodes", &TNUXPopupStyle::AllowBBCodes, &TNUXPopupStyle::SetAllowBBCodes).Default(false);
})

// --- Menu items ----------------------------------------------------------------------

TNUXMenuItem::TNUXMenuItem(TComponent* AOwner) : TMenuItem(AOwner), FGlyph(New<TNUXGlyph>(this)) {}

TNUXMenuItem::~TNUXMenuItem()
{
    Free(FGlyph);
}

TNUXScaleFactor* TNUXMenuItem::GetScaleFactor()
{
    // The scale comes from the menu at the top of the item's parents. An item that is in no menu
    // yet uses the system's scale.
    TMenu* menu = MenuItemOwnerMenu(this);
    return menu ? GetObjectScaleFactor(menu) : SystemScaleFactor();
}

void TNUXMenuItem::DoShow()
{
    if (FOnShow)
        FOnShow(this);
}

IMPLEMENT_CLASS(TNUXMenuItem, [](TClassBuilder<TNUXMenuItem>& c) {
    c.Property(u"Glyph", &TNUXMenuItem::Glyph, &TNUXMenuItem::SetGlyph).Stored(&TNUXMenuItem::IsGlyphStored);
    c.Property(u"OnShow", &TNUXMenuItem::FOnShow);
    c.Implements<INUXScaleFactor>();
    c.Implements<INUXMenuItem>();
    c.Implements<INUXGlyph>();
})

void TNUXMenuItemLink::BeforeDestruction()
{
    // Ends the free notification with the target while this item is still whole.
    SetLink(nullptr);
    TNUXMenuItem::BeforeDestruction();
}

void TNUXMenuItemLink::SetLink(TComponent* Value)
{
    if (FLink == Value)
        return;
    // The old target is released before the new one is followed, so the item is told only about
    // the component it points to now.
    if (FLink)
        FLink->RemoveFreeNotification(this);
    FLink = Value;
    if (FLink)
        FLink->FreeNotification(this);
}

void TNUXMenuItemLink::Notification(TComponent* AComponent, TOperation Operation)
{
    TNUXMenuItem::Notification(AComponent, Operation);
    // The target is being destroyed, so only the pointer is cleared. Later calls then treat the
    // link as empty.
    if (Operation == opRemove && AComponent == FLink)
        FLink = nullptr;
}

// A linked item is passed on itself, while a linked menu passes on its direct children, after
// their DoShow has run. A disabled link, or one to another kind of component, gives nothing.
void TNUXMenuItemLink::EnumItems(const TNUXMenuItemEnumProc& AProc)
{
    if (!Enabled())
        return;
    if (auto* item = dynamic_cast<TMenuItem*>(FLink)) {
        AProc(item);
    } else if (auto* menu = dynamic_cast<TPopupMenu*>(FLink)) {
        MenuItemShowChildren(menu->Items());
        for (Integer i = 0; i < menu->Items()->Count(); ++i)
            AProc(menu->Items()->Items(i));
    }
}

// A linked menu counts only if something other than separators is visible in it. AddMenuItem drops
// the link's entry when this is false.
bool TNUXMenuItemLink::HasItems()
{
    if (auto* item = dynamic_cast<TMenuItem*>(FLink))
        return item->Visible();
    if (auto* menu = dynamic_cast<TPopupMenu*>(FLink))
        return MenuItemHasVisibleItems(menu->Items());
    return false;
}

void TNUXMenuItemLink::DoShow()
{
    TComPtr<INUXMenuItem> target;
    if (FLink && Supports(FLink, target)) {
        auto* targetMenu = dynamic_cast<TPopupMenu*>(FLink);
        auto* ownMenu = dynamic_cast<TPopupMenu*>(MenuItemOwnerMenu(this));
        if (targetMenu && ownMenu) {
            // The target menu borrows the popup component of the menu being shown, so that its
            // handlers see the control the user opened the menu on. Afterwards it is set to null,
            // also after an exception, and not to what it was before.
            SetMenuPopupComponent(targetMenu, ownMenu->PopupComponent());
            try {
                target->DoShow();
            } catch (...) {
                SetMenuPopupComponent(targetMenu, nullptr);
                throw;
            }
            SetMenuPopupComponent(targetMenu, nullptr);
        } else {
            target->DoShow();
        }
    }
    // The link's own OnShow comes last, so its handler sees the target as the target's handlers
    // left it.
    TNUXMenuItem::DoShow();
}

IMPLEMENT_CLASS(TNUXMenuItemLink, [](TClassBuilder<TNUXMenuItemLink>& c) {
    c.Property(u"Link", &TNUXMenuItemLink::Link, &TNUXMenuItemLink::SetLink);
    c.Property(u"ExpandMode", &TNUXMenuItemLink::ExpandMode, &TNUXMenuItemLink::SetExpandMode).Default(lemExpandHere);
    c.Implements<INUXMenuItemLink>();
})

bool TNUXMenuAction::Execute()
{
    // The handler gets the menu item as its sender, as in an ordinary menu, and not this action.
    // The result is true even without a handler.
    if (MenuItem && MenuItem->OnClick())
        MenuItem->OnClick()(MenuItem);
    return true;
}

IMPLEMENT_CLASS(TNUXMenuAction)

// --- Popup menu ------------------------------------------------------------------------

TNUXPopupMenu::TNUXPopupMenu(TComponent* AOwner)
    : TPopupMenu(AOwner), FScaleFactor(New<TNUXScaleFactor>(TNotifyEvent(this, &TNUXPopupMenu::ScaleFactorChanged)))
{
}

TNUXPopupMenu::~TNUXPopupMenu()
{
    Free(FStyle);
    Free(FScaleFactor);
}

void TNUXPopupMenu::AfterConstruction()
{
    // Created here because a call made in the constructor would not reach an override in a derived
    // class. FStyle is null until then, which ScaleFactorChanged has to allow for.
    FStyle = CreateStyle();
    TPopupMenu::AfterConstruction();
}

void TNUXPopupMenu::BeforeDestruction()
{
    SetPopupComponent(nullptr);
    TNUXObjectLinks::Release(this);
    TPopupMenu::BeforeDestruction();
}

TNUXPopupStyle* TNUXPopupMenu::CreateStyle()
{
    return New<TNUXPopupStyle>(this);
}

TMenuItem* TNUXPopupMenu::CreateMenuItem()
{
    return New<TNUXMenuItem>(this);
}

TNUXMenuPopupWindow* TNUXPopupMenu::CreatePopupWindow()
{
    return New<TNUXMenuPopupWindow>(this);
}

void TNUXPopupMenu::ScaleFactorChanged(TObject*)
{
    if (FStyle)
        FStyle->SetTargetDPI(ScaleFactorToDPI(FScaleFactor));
}

void TNUXPopupMenu::SetPopupComponent(TComponent* Value)
{
    TComponent* old = PopupComponent();
    if (old == Value)
        return;
    // The menu follows its popup component only while it is set, so that Notification can clear
    // the pointer if the component is destroyed with the menu still referring to it.
    if (old)
        old->RemoveFreeNotification(this);
    TPopupMenu::SetPopupComponent(Value);
    if (Value)
        Value->FreeNotification(this);
}

void TNUXPopupMenu::Notification(TComponent* AComponent, TOperation Operation)
{
    TPopupMenu::Notification(AComponent, Operation);
    // Uses the inherited setter directly, as there is no need to stop following a component that
    // is already going away.
    if (Operation == opRemove && AComponent == PopupComponent())
        TPopupMenu::SetPopupComponent(nullptr);
}

void TNUXPopupMenu::Popup(Integer X, Integer Y)
{
    // A point is passed as an empty rectangle, so both ways of opening share the same path.
    PopupUnderControl(TRect{X, Y, X, Y});
}

void TNUXPopupMenu::PopupUnderControl(const TRect& ControlRect)
{
    if (IsShown())
        return;
    // Comes before DoShow, which may take the DPI from the monitor at this point. RethinkLines
    // follows DoShow, because the handlers run there may show or hide items.
    SetPopupPoint(TPoint{ControlRect.Left, ControlRect.Bottom});
    DoShow();
    Items()->RethinkLines();
    ShowPopup(ControlRect);
}

void TNUXPopupMenu::DoShow()
{
    // The OnPopup handler runs first, so a popup component that it sets is already used to find
    // the scale below.
    DoPopup(this);
    if (FAutoScale) {
        // A component set by whoever showed the menu can be one the platform
        // does not follow: follow it from now on.
        if (TComponent* component = PopupComponent())
            component->FreeNotification(this);
        TComPtr<INUXScaleFactor> source;
        // The scale is taken from the popup component, else from the owner, else from the monitor
        // at the popup point. In the last case 144 DPI gives 144 / 96, a factor of 1.5.
        if ((PopupComponent() && TNUXControlsHelper::GetScaleFactor(PopupComponent(), source)) ||
            (Owner() && TNUXControlsHelper::GetScaleFactor(Owner(), source)))
            FScaleFactor->Assign(source->GetScaleFactor());
        else
            FScaleFactor->Assign(GetPointDPI(PopupPoint()), 96);
    }
    // In the form designer the actions are not updated, so no update handlers of the program run
    // there.
    if (!ComponentState().Contains(csDesigning))
        for (Integer i = 0; i < Items()->Count(); ++i)
            Items()->Items(i)->InitiateAction();
}

void TNUXPopupMenu::ShowPopup(const TRect& R)
{
    // Tested again because the handlers run by DoShow may have opened this menu in the meantime.
    if (IsShown())
        return;
    TNUXMenuBar* client = nullptr;
    // The order matters: the client is owned by the action list and is set into the window, so it
    // goes first and the list last. A step that failed early leaves null pointers, which
    // FreeAndNil skips.
    auto cleanUp = [&] {
        FreeAndNil(client);
        FreeAndNil(FPopupWindow);
        FreeAndNil(FActionList);
    };
    try {
        FActionList = New<TCustomActionList>(this);
        FActionList->SetImages(Images());
        FPopupWindow = CreatePopupWindow();
        client = New<TNUXMenuBar>(FActionList);
        FPopupWindow->SetClient(client);
        // Returns when the menu is closed, which is why everything can be freed right after it.
        FPopupWindow->PopupEx(Items(), R);
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
}

void TNUXPopupMenu::DoSelect(TMenuItem* MenuItem)
{
    // Posting the command lets the click handler run later from the message queue, not inside the
    // menu's own call. The window of the VCL popup list finds the item by its command number.
    PostMessage(PopupList()->Window(), WM_COMMAND, WPARAM(MenuItem->Command()), 0);
}

IMPLEMENT_CLASS(TNUXPopupMenu, [](TClassBuilder<TNUXPopupMenu>& c) {
    c.Property(u"AutoScale", &TNUXPopupMenu::AutoScale, &TNUXPopupMenu::SetAutoScale).Default(true);
    c.Property(u"Hint", &TNUXPopupMenu::FHint);
    c.Property(u"Style", &TNUXPopupMenu::Style, &TNUXPopupMenu::SetStyle);
    c.Implements<INUXScaleFactor>();
    c.Implements<INUXPopup>();
    c.Implements<INUXObjectLinksSupport>();
    c.Implements<INUXMenuItem>();
})

// --- Building routines --------------------------------------------------------------------

TMenuItem* AddMenuItem(TMenuItem* AParent, const UnicodeString& ACaption, const UnicodeString& AHint,
                       TShortCut AShortCut, const TNotifyEvent& AOnClick, Integer ATag)
{
    // The parent owns the new item, so callers must not free it separately while the parent lives.
    // The item is filled in before it is added at the end.
    TMenuItem* item = New<TMenuItem>(AParent);
    item->SetShortCut(AShortCut);
    item->SetCaption(ACaption);
    item->SetOnClick(AOnClick);
    item->SetTag(ATag);
    item->SetHint(AHint);
    AParent->Add(item);
    return item;
}

TMenuItem* AddMenuItem(TMenuItem* AParent, const UnicodeString& ACaption, Integer ATag, TShortCut AShortCut,
                       const TNotifyEvent& AOnClick)
{
    return AddMenuItem(AParent, ACaption, UnicodeString(), AShortCut, AOnClick, ATag);
}

TMenuItem* AddMenuItem(TMenuItem* AParent, const UnicodeString& ACaption, TShortCut AShortCut,
                       const TNotifyEvent& AOnClick)
{
    return AddMenuItem(AParent, ACaption, UnicodeString(), AShortCut, AOnClick, 0);
}

TMenuItem* AddMenuSeparator(TMenuItem* AParent)
{
    // These four arguments select the overload with a shortcut, so the 0 means no shortcut. The
    // caption is what makes the item a line.
    return AddMenuItem(AParent, cLineCaption, 0, TNotifyEvent());
}

bool IsMenuActive()
{
    return TNUXMenuController::Active();
}

bool MenuItemHasSubMenu(TMenuItem* AItem)
{
    // Hidden children count as well. A link in submenu mode counts even when it has no children of
    // its own, since its entries come from the target.
    if (AItem->Count() > 0)
        return true;
    TComPtr<INUXMenuItemLink> link;
    return Supports(AItem, link) && link->GetExpandMode() == lemExpandInSubMenu;
}

bool MenuItemHasVisibleItems(TMenuItem* AItem)
{
    for (Integer i = 0; i < AItem->Count(); ++i)
        if (AItem->Items(i)->Visible() && !AItem->Items(i)->IsLine())
            return true;
    return false;
}

TMenuItem* MenuItemDefaultChild(TMenuItem* AItem)
{
    for (Integer i = 0; i < AItem->Count(); ++i)
        if (AItem->Items(i)->Default())
            return AItem->Items(i);
    return nullptr;
}

TMenu* MenuItemOwnerMenu(TMenuItem* AItem)
{
    // Climbs to the root item, whose owner is the menu. The result is null for a null item and for
    // one that is not in a menu.
    while (AItem && AItem->Parent())
        AItem = AItem->Parent();
    return AItem ? dynamic_cast<TMenu*>(AItem->Owner()) : nullptr;
}

bool MenuItemCanBeParentOf(TMenuItem* ATarget, TMenuItem* ACandidate)
{
    // False if the candidate is the target itself or one of its parents, since putting it below
    // the target would close a circle. With File above Recent, File cannot go below Recent, but
    // Recent can go below File.
    for (TMenuItem* item = ATarget; item; item = item->Parent())
        if (item == ACandidate)
            return false;
    return true;
}

void MenuItemShowChildren(TMenuItem* AItem)
{
    // The count is read anew on each pass, because a handler run by DoShow may add or remove
    // items.
    for (Integer i = 0; i < AItem->Count(); ++i) {
        TComPtr<INUXMenuItem> item;
        if (Supports(AItem->Items(i), item))
            item->DoShow();
    }
}

bool IsMenuDropShadowEnabled()
{
    BOOL enabled = 0;
    // The system is asked only on Windows XP or later. If the call fails, the answer is no shadow.
    return (IsWinXP || IsWinVistaOrLater) && SystemParametersInfo(SPI_GETDROPSHADOW, 0, &enabled, 0) && enabled;
}

const TUnit NUXUIPopupMenuUnit{
    "NUX.UI.PopupMenu",
    [] {
        // Registration lets forms that are loaded from a stream create these items by class name.
        // The classes are removed in reverse order.
        RegisterClass(TNUXMenuItem::StaticClass());
        RegisterClass(TNUXMenuItemLink::StaticClass());
    },
    [] {
        UnRegisterClass(TNUXMenuItemLink::StaticClass());
        UnRegisterClass(TNUXMenuItem::StaticClass());
    },
};
