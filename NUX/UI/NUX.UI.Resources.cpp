// The resource base, alpha colours in streams, the class registry and the unit.
#include "NUX/UI/NUX.UI.Resources.h"

#include "NUX/Base/NUX.Parsers.h"

#include <algorithm>

// --- Alpha colours in streams ------------------------------------------------------

namespace {
// Colours are 0xAARRGGBB, so red is 0xFFFF0000. The entries are opaque except for null, which is
// zero. As null stands last, the table isn't in strict name order and is searched from the front.
struct TNamedAlphaColor {
    std::u16string_view Name; // lower case, after "cla"
    TAlphaColor Color;
};

// The CSS colour names.
constexpr TNamedAlphaColor NamedAlphaColors[] = {
    {u"aliceblue", 0xFFF0F8FF}, {u"antiquewhite", 0xFFFAEBD7}, {u"aqua", 0xFF00FFFF},
    {u"aquamarine", 0xFF7FFFD4}, {u"azure", 0xFFF0FFFF}, {u"beige", 0xFFF5F5DC},
    {u"bisque", 0xFFFFE4C4}, {u"black", 0xFF000000}, {u"blanchedalmond", 0xFFFFEBCD},
    {u"blue", 0xFF0000FF}, {u"blueviolet", 0xFF8A2BE2}, {u"brown", 0xFFA52A2A},
    {u"burlywood", 0xFFDEB887}, {u"cadetblue", 0xFF5F9EA0}, {u"chartreuse", 0xFF7FFF00},
    {u"chocolate", 0xFFD2691E}, {u"coral", 0xFFFF7F50}, {u"cornflowerblue", 0xFF6495ED},
    {u"cornsilk", 0xFFFFF8DC}, {u"crimson", 0xFFDC143C}, {u"cyan", 0xFF00FFFF},
    {u"darkblue", 0xFF00008B}, {u"darkcyan", 0xFF008B8B}, {u"darkgoldenrod", 0xFFB8860B},
    {u"darkgray", 0xFFA9A9A9}, {u"darkgreen", 0xFF006400}, {u"darkgrey", 0xFFA9A9A9},
    {u"darkkhaki", 0xFFBDB76B}, {u"darkmagenta", 0xFF8B008B}, {u"darkolivegreen", 0xFF556B2F},
    {u"darkorange", 0xFFFF8C00}, {u"darkorchid", 0xFF9932CC}, {u"darkred", 0xFF8B0000},
    {u"darksalmon", 0xFFE9967A}, {u"darkseagreen", 0xFF8FBC8F}, {u"darkslateblue", 0xFF483D8B},
    {u"darkslategray", 0xFF2F4F4F}, {u"darkslategrey", 0xFF2F4F4F}, {u"darkturquoise", 0xFF00CED1},
    {u"darkviolet", 0xFF9400D3}, {u"deeppink", 0xFFFF1493}, {u"deepskyblue", 0xFF00BFFF},
    {u"dimgray", 0xFF696969}, {u"dimgrey", 0xFF696969}, {u"dodgerblue", 0xFF1E90FF},
    {u"firebrick", 0xFFB22222}, {u"floralwhite", 0xFFFFFAF0}, {u"forestgreen", 0xFF228B22},
    {u"fuchsia", 0xFFFF00FF}, {u"gainsboro", 0xFFDCDCDC}, {u"ghostwhite", 0xFFF8F8FF},
    {u"gold", 0xFFFFD700}, {u"goldenrod", 0xFFDAA520}, {u"gray", 0xFF808080},
    {u"green", 0xFF008000}, {u"greenyellow", 0xFFADFF2F}, {u"grey", 0xFF808080},
    {u"honeydew", 0xFFF0FFF0}, {u"hotpink", 0xFFFF69B4}, {u"indianred", 0xFFCD5C5C},
    {u"indigo", 0xFF4B0082}, {u"ivory", 0xFFFFFFF0}, {u"khaki", 0xFFF0E68C},
    {u"lavender", 0xFFE6E6FA}, {u"lavenderblush", 0xFFFFF0F5}, {u"lawngreen", 0xFF7CFC00},
    {u"lemonchiffon", 0xFFFFFACD}, {u"lightblue", 0xFFADD8E6}, {u"lightcoral", 0xFFF08080},
    {u"lightcyan", 0xFFE0FFFF}, {u"lightgoldenrodyellow", 0xFFFAFAD2}, {u"lightgray", 0xFFD3D3D3},
    {u"lightgreen", 0xFF90EE90}, {u"lightgrey", 0xFFD3D3D3}, {u"lightpink", 0xFFFFB6C1},
    {u"lightsalmon", 0xFFFFA07A}, {u"lightseagreen", 0xFF20B2AA}, {u"lightskyblue", 0xFF87CEFA},
    {u"lightslategray", 0xFF778899}, {u"lightslategrey", 0xFF778899}, {u"lightsteelblue", 0xFFB0C4DE},
    {u"lightyellow", 0xFFFFFFE0}, {u"lime", 0xFF00FF00}, {u"limegreen", 0xFF32CD32},
    {u"linen", 0xFFFAF0E6}, {u"magenta", 0xFFFF00FF}, {u"maroon", 0xFF800000},
    {u"mediumaquamarine", 0xFF66CDAA}, {u"mediumblue", 0xFF0000CD}, {u"mediumorchid", 0xFFBA55D3},
    {u"mediumpurple", 0xFF9370DB}, {u"mediumseagreen", 0xFF3CB371}, {u"mediumslateblue", 0xFF7B68EE},
    {u"mediumspringgreen", 0xFF00FA9A}, {u"mediumturquoise", 0xFF48D1CC}, {u"mediumvioletred", 0xFFC71585},
    {u"midnightblue", 0xFF191970}, {u"mintcream", 0xFFF5FFFA}, {u"mistyrose", 0xFFFFE4E1},
    {u"moccasin", 0xFFFFE4B5}, {u"navajowhite", 0xFFFFDEAD}, {u"navy", 0xFF000080},
    {u"oldlace", 0xFFFDF5E6}, {u"olive", 0xFF808000}, {u"olivedrab", 0xFF6B8E23},
    {u"orange", 0xFFFFA500}, {u"orangered", 0xFFFF4500}, {u"orchid", 0xFFDA70D6},
    {u"palegoldenrod", 0xFFEEE8AA}, {u"palegreen", 0xFF98FB98}, {u"paleturquoise", 0xFFAFEEEE},
    {u"palevioletred", 0xFFDB7093}, {u"papayawhip", 0xFFFFEFD5}, {u"peachpuff", 0xFFFFDAB9},
    {u"peru", 0xFFCD853F}, {u"pink", 0xFFFFC0CB}, {u"plum", 0xFFDDA0DD},
    {u"powderblue", 0xFFB0E0E6}, {u"purple", 0xFF800080}, {u"red", 0xFFFF0000},
    {u"rosybrown", 0xFFBC8F8F}, {u"royalblue", 0xFF4169E1}, {u"saddlebrown", 0xFF8B4513},
    {u"salmon", 0xFFFA8072}, {u"sandybrown", 0xFFF4A460}, {u"seagreen", 0xFF2E8B57},
    {u"seashell", 0xFFFFF5EE}, {u"sienna", 0xFFA0522D}, {u"silver", 0xFFC0C0C0},
    {u"skyblue", 0xFF87CEEB}, {u"slateblue", 0xFF6A5ACD}, {u"slategray", 0xFF708090},
    {u"slategrey", 0xFF708090}, {u"snow", 0xFFFFFAFA}, {u"springgreen", 0xFF00FF7F},
    {u"steelblue", 0xFF4682B4}, {u"tan", 0xFFD2B48C}, {u"teal", 0xFF008080},
    {u"thistle", 0xFFD8BFD8}, {u"tomato", 0xFFFF6347}, {u"turquoise", 0xFF40E0D0},
    {u"violet", 0xFFEE82EE}, {u"wheat", 0xFFF5DEB3}, {u"white", 0xFFFFFFFF},
    {u"whitesmoke", 0xFFF5F5F5}, {u"yellow", 0xFFFFFF00}, {u"yellowgreen", 0xFF9ACD32},
    {u"null", 0x00000000},
};

int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Adapts IdentToAlphaColor to the signed type of the registration. The bits are kept: claRed,
// 0xFFFF0000, becomes -65536. On failure value isn't touched.
bool StreamIdentToAlphaColor(std::u16string_view ident, Integer& value)
{
    TAlphaColor color;
    if (!IdentToAlphaColor(ident, color))
        return false;
    value = Integer(color);
    return true;
}

} // namespace

const TTypeInfo* AlphaColorTypeInfo()
{
    // One static object, since registration and removal of the identifiers both pass its address.
    // The separate name tells a colour apart from a plain Cardinal.
    static const TTypeInfo info = TypeInfo<Cardinal>()->WithName(u"TAlphaColor");
    return &info;
}

// Takes x with eight hex digits, as in x80FF0000, or cla with a colour name, as in claRed. AColor
// is written on success and otherwise left alone.
bool IdentToAlphaColor(std::u16string_view AIdent, TAlphaColor& AColor)
{
    if (AIdent.size() == 9 && (AIdent[0] == u'x' || AIdent[0] == u'X')) {
        TAlphaColor color = 0;
        for (size_t i = 1; i < 9; ++i) {
            const int d = HexDigit(AIdent[i]);
            if (d < 0)
                return false;
            // Each digit moves the earlier ones up by four bits: 8 then 0 gives 0x80. Eight digits
            // fill the 32 bits exactly, so nothing is shifted out.
            color = color << 4 | TAlphaColor(d);
        }
        AColor = color;
        return true;
    }
    // The length test refuses a bare cla, which has no name to look up.
    if (AIdent.size() <= 3 || !SameTextAscii(AIdent.substr(0, 3), u"cla"))
        return false;
    const std::u16string_view name = AIdent.substr(3);
    for (const TNamedAlphaColor& named : NamedAlphaColors)
        if (SameTextAscii(named.Name, name)) {
            AColor = named.Color;
            return true;
        }
    return false;
}

// --- Listener list and class registry ---------------------------------------------

IMPLEMENT_CLASS(TNUXResourceListenerList)

void TNUXResourceListenerList::ResourceChanged(TNUXResource* AResource)
{
    Enum<INUXResourceChangeListener>([AResource](INUXResourceChangeListener* listener) {
        listener->ResourceChanged(AResource);
    });
}

namespace {
// Created on the first registration, freed when it becomes empty.
std::vector<TClass>* ResourceClasses = nullptr;
} // namespace

void TNUXResourceClassRepository::Register(TClass AClass)
{
    RegisterClass(AClass);
    if (!ResourceClasses)
        ResourceClasses = new std::vector<TClass>;
    if (std::find(ResourceClasses->begin(), ResourceClasses->end(), AClass) == ResourceClasses->end())
        ResourceClasses->push_back(AClass);
}

void TNUXResourceClassRepository::Unregister(TClass AClass)
{
    UnRegisterClass(AClass);
    if (!ResourceClasses)
        return;
    std::erase(*ResourceClasses, AClass);
    // Resetting the pointer lets a later Register start a new list, and tells Enum and Unregister
    // that there is nothing to do.
    if (ResourceClasses->empty()) {
        delete ResourceClasses;
        ResourceClasses = nullptr;
    }
}

// Works on a snapshot: a class registered by AProc isn't visited in this run, and one removed by
// it still is.
void TNUXResourceClassRepository::Enum(const std::function<void(TClass AClass)>& AProc)
{
    if (!ResourceClasses)
        return;
    const std::vector<TClass> classes = *ResourceClasses; // the procedure may register more
    for (TClass cls : classes)
        AProc(cls);
}

// Walks the object-valued properties and descends into plain objects, so resources nested in them
// are found too. A resource is reported but not searched itself. Components are passed over, as
// following such a reference could lead into another object's resources and perhaps back here.
void EnumObjectResources(TObject* AObject, const TNUXResourceEnumProc& AProc)
{
    if (!AObject)
        return;
    for (const TPropInfo* prop : GetPropList(AObject)) {
        if (prop->PropType->Kind != tkClass)
            continue;
        TObject* value = GetObjectProp(AObject, prop);
        if (auto* resource = dynamic_cast<TNUXResource*>(value))
            AProc(resource);
        else if (value && !dynamic_cast<TComponent*>(value))
            EnumObjectResources(value, AProc);
    }
}

// --- TNUXResource ------------------------------------------------------------------

IMPLEMENT_CLASS(TNUXResource, [](TClassBuilder<TNUXResource>& c) {
    c.Property(u"ID", &TNUXResource::ID, &TNUXResource::SetID).Stored(&TNUXResource::IsIDStored);
    c.Property(u"Owner", &TNUXResource::Owner).Public();
    c.Property(u"TargetDPI", &TNUXResource::TargetDPI, &TNUXResource::SetTargetDPI).Public();
    c.Implements<INUXResourceChangeNotifier, INUXResourceChangeListener, INUXObjectRemoveNotify,
                 INUXObjectLinksSupport>();
})

TNUXResource::TNUXResource(TPersistent* AOwner) : FOwner(AOwner) {}

TNUXResource::~TNUXResource()
{
    Free(FListeners);
}

// The start-up work calls the virtual methods DoInitialize and UpdateMaster, whose overrides would
// not be reached from the base constructor.
void TNUXResource::AfterConstruction()
{
    inherited::AfterConstruction();
    FListening = true;
    BeginUpdate();
    try {
        // A texture's UpdateMaster picks its image by this DPI, so it must be set first.
        FTargetDPI = 96;
        DoInitialize();
        UpdateMaster();
    } catch (...) {
        CancelUpdate();
        throw;
    }
    // The update is cancelled, not ended, on success as well: the starting state isn't a change to
    // report.
    CancelUpdate();
    TComPtr<INUXResourceChangeNotifier> notifier;
    if (FOwner && Supports(FOwner, notifier)) {
        // Through this the owner can later call ResourceChanged(nullptr) to have the master looked
        // up again. The flag makes BeforeDestruction sign off only if this was done.
        notifier->ListenerAdd(this);
        FListensToOwner = true;
    }
}

void TNUXResource::BeforeDestruction()
{
    // This update isn't closed again here, so the change raised by SetMaster below is held back
    // while the object is going away.
    BeginUpdate();
    TComPtr<INUXResourceChangeNotifier> notifier;
    if (FListensToOwner && Supports(FOwner, notifier))
        notifier->ListenerRemove(this);
    // SetMaster is called directly because UpdateMaster would look the ID up again and could link
    // anew.
    SetMaster(nullptr);
    TNUXObjectLinks::Release(this);
    // Must precede freeing the list, or a late ListenerAdd would create another one.
    FListening = false;
    FreeAndNil(FListeners);
    inherited::BeforeDestruction();
}

// The exact class is required because overrides of DoEqualsValues cast the other resource without
// a check.
bool TNUXResource::EqualsValues(TNUXResource* AResource)
{
    return AResource && AResource->ClassType() == ClassType() && DoEqualsValues(AResource);
}

void TNUXResource::DrawPreview(TCanvas* ACanvas, const TRect& R)
{
    DrawSingleLineText(ACanvas->Handle(), ToString(), RectInflate(R, -2, -2), taLeftJustify, taVerticalCenter,
                       true);
}

void TNUXResource::InitailizeDefaults(const UnicodeString& DefaultID)
{
    SetIDDefault(DefaultID);
}

bool TNUXResource::IsDefault()
{
    return FID == FIDDefault;
}

void TNUXResource::Reset()
{
    BeginUpdate();
    try {
        DoReset();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

UnicodeString TNUXResource::ToString() const
{
    const UnicodeString value = GetValueAsString();
    if (!FID.empty() && !value.empty())
        return FID + u" - " + value;
    return FID.empty() ? value : FID;
}

UnicodeString TNUXResource::TypeName() const
{
    UnicodeString name = ClassName();
    constexpr std::u16string_view prefix = u"TNUXResource";
    // TNUXResourceColor becomes Color. Each round shortens the name, so the loop ends.
    for (size_t at; (at = name.find(prefix)) != UnicodeString::npos;)
        name.erase(at, prefix.size());
    return name;
}

void TNUXResource::ListenerAdd(INUXResourceChangeListener* AListener)
{
    if (!FListening)
        return;
    if (!FListeners)
        FListeners = New<TNUXResourceListenerList>();
    FListeners->Add(AListener);
}

void TNUXResource::ListenerRemove(INUXResourceChangeListener* AListener)
{
    if (FListeners)
        FListeners->Remove(AListener);
}

void TNUXResource::ResourceChanged(TNUXResource* AResource)
{
    BeginUpdate();
    try {
        // Null asks for the ID to be looked up afresh. A change of the master is passed on as an
        // own one, and so travels down a chain of links; other resources are ignored.
        if (!AResource)
            UpdateMaster();
        else if (AResource == FMaster)
            Changed({apcStruct});
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TNUXResource::Removing(TObject* AObject)
{
    if (AObject != FMaster)
        return;
    // The master is going: its listener list goes with it.
    FMaster = nullptr;
    BeginUpdate();
    try {
        // Reported explicitly: FMaster is already null, so if UpdateMaster finds no replacement,
        // SetMaster sees no difference and reports nothing.
        Changed({apcStruct});
        UpdateMaster();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TNUXResource::SetID(const UnicodeString& Value)
{
    if (FID == Value)
        return;
    FID = Value;
    UpdateMaster();
}

void TNUXResource::SetIDDefault(const UnicodeString& DefaultID)
{
    // A resource still on its default follows the new one; one with a chosen ID keeps it. In the
    // first case FIDDefault is written before SetID, so IsDefault already holds when the change is
    // reported.
    if (FID == FIDDefault) {
        FIDDefault = DefaultID;
        SetID(DefaultID);
    } else
        FIDDefault = DefaultID;
}

void TNUXResource::SetTargetDPI(Integer Value)
{
    // Clamped before the comparison: 72 becomes 80, and if the DPI is 80 already nothing happens.
    Value = std::max(Value, 80);
    if (FTargetDPI == Value)
        return;
    FTargetDPI = Value;
    // The ID is the same, but an override such as the texture's uses this call to choose an image
    // for the new DPI.
    UpdateMaster();
}

bool TNUXResource::IsIDStored()
{
    return FID != FIDDefault;
}

bool TNUXResource::IsValueStored()
{
    return !FMaster;
}

// A source of another class is ignored. Otherwise the ID is copied, and the value follows only if
// that ID is empty; with an ID the value is to come from the resource it names.
void TNUXResource::DoAssign(TPersistent* source)
{
    auto* resource = dynamic_cast<TNUXResource*>(source);
    if (!resource || resource->ClassType() != ClassType())
        return;
    SetID(resource->ID());
    if (FID.empty())
        DoAssignValue(resource);
}

void TNUXResource::DoChanged(TNUXPersistentChanges changes)
{
    // The listeners include linked resources, which pass the change on through ResourceChanged.
    // The owner is told last, whether or not this resource listens to it.
    if (FListeners)
        FListeners->ResourceChanged(this);
    TComPtr<INUXResourceChangeListener> listener;
    if (FOwner && Supports(FOwner, listener))
        listener->ResourceChanged(this);
}

void TNUXResource::DoReset()
{
    SetID(FIDDefault);
}

void TNUXResource::DoInitialize()
{
    Reset();
}

UnicodeString TNUXResource::GetValueAsString() const
{
    return {};
}

namespace {
// Far beyond any real style; bounds the reading of linked values.
constexpr Integer MaxLinkDepth = 64;
} // namespace

// Turns FID into a link. An empty ID, an owner that isn't a provider or an ID not found all end in
// SetMaster(nullptr), which leaves the resource with its own value.
void TNUXResource::UpdateMaster()
{
    TNUXResource* master = nullptr;
    TComPtr<INUXResourceProvider> provider;
    if (!FID.empty() && FOwner && Supports(FOwner, provider)) {
        if (TObject* found = provider->GetResource(FID, ClassType(), this)) {
            master = dynamic_cast<TNUXResource*>(found);
            // Thrown before SetMaster, so the earlier link stays as it was.
            if (!master)
                throw EInvalidCast(SInvalidCast);
            // A link that leads back here would never end, and values are
            // read through the whole chain: both are refused.
            Integer depth = 0;
            // The walk starts at the candidate. If A is linked to B and B is offered A, the second
            // step meets B and refuses. Chains of up to 64 resources above this one pass; a 65th
            // is too many.
            for (TNUXResource* r = master; r; r = r->FMaster)
                if (r == this || ++depth > MaxLinkDepth) {
                    master = nullptr;
                    break;
                }
        }
    }
    SetMaster(master);
}

void TNUXResource::SetMaster(TNUXResource* AValue)
{
    if (FMaster == AValue)
        return;
    if (FMaster) {
        FMaster->ListenerRemove(this);
        TNUXObjectLinks::UnbindFreeNotify(this);
    }
    FMaster = AValue;
    if (FMaster) {
        // Two ties are needed: the listener brings changes of the master, and the free
        // notification leads to Removing, which clears FMaster before a dead pointer could be
        // read.
        FMaster->ListenerAdd(this);
        TNUXObjectLinks::BindFreeNotify(FMaster, this);
    }
    // Comes after the ties are complete, so that whoever is told reads values through the new
    // master.
    Changed({apcStruct});
}

// --- Unit --------------------------------------------------------------------------------

namespace {
// Filled at start-up; an entry still null at the end is skipped by the finalizer. The size has to
// match kinds and the loop limit.
TClass ResourceKinds[5];

void InitializeResourcesUnit()
{
    const TClass kinds[] = {TNUXResourceColor::StaticClass(), TNUXResourceFont::StaticClass(),
                            TNUXResourceMargins::StaticClass(), TNUXResourceTexture::StaticClass(),
                            TNUXResourceInteger::StaticClass()};
    for (size_t i = 0; i < 5; ++i) {
        ResourceKinds[i] = kinds[i];
        TNUXResourceClassRepository::Register(kinds[i]);
    }
    RegisterIntegerConsts(AlphaColorTypeInfo(), &StreamIdentToAlphaColor, nullptr);
}

// Undoes the start-up registrations, then frees the default collection. If no other class is
// registered by then, removing the last kind also frees the repository's list.
void FinalizeResourcesUnit()
{
    UnregisterIntegerConsts(AlphaColorTypeInfo());
    for (TClass kind : ResourceKinds)
        if (kind)
            TNUXResourceClassRepository::Unregister(kind);
    detail::FreeDefaultResourceCollection();
}
} // namespace

const TUnit NUXUIResourcesUnit = {"NUX.UI.Resources", &InitializeResourcesUnit, &FinalizeResourcesUnit};
