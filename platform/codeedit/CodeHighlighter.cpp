// The highlighter base, its attributes and the registry of highlighters.
#include "platform/codeedit/CodeHighlighter.h"

#include <algorithm>
#include <mutex>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringUtils.h"

// Holds the part of line scanning that does not depend on the language: it stores the line and the
// positions, while a derived class's Next() moves FTokenPos and FRun over the text. A change to an
// attribute travels through its OnChange to DefHighlightChange, which tells the highlighter's
// listeners. The range state has to be set before SetLine, because SetLine already scans the first
// token. Apart from that, one list for the whole process, guarded by a mutex, maps language names
// to classes.
IMPLEMENT_CLASS(TCodeHighlighterAttributes)
IMPLEMENT_CLASS(TCodeHighlighter)

// --- Attributes ------------------------------------------------------------------------------

void TCodeHighlighterAttributes::Assign(TPersistent* Source)
{
    // The name is not copied, since the attribute is stored and found under it. A null or foreign
    // Source fails the cast and is left to the base.
    auto* source = dynamic_cast<TCodeHighlighterAttributes*>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    FForeground = source->FForeground;
    FBackground = source->FBackground;
    FStyle = source->FStyle;
    // Announced even when nothing differs, unlike in the setters.
    Changed();
}

void TCodeHighlighterAttributes::SetForeground(TColor Value)
{
    if (FForeground != Value) {
        FForeground = Value;
        Changed();
    }
}

void TCodeHighlighterAttributes::SetBackground(TColor Value)
{
    if (FBackground != Value) {
        FBackground = Value;
        Changed();
    }
}

void TCodeHighlighterAttributes::SetStyle(TFontStyles Value)
{
    if (FStyle != Value) {
        FStyle = Value;
        Changed();
    }
}

void TCodeHighlighterAttributes::Set(TColor AForeground, TFontStyles AStyle)
{
    if (FForeground != AForeground || FStyle != AStyle) {
        FForeground = AForeground;
        FStyle = AStyle;
        Changed();
    }
}

void TCodeHighlighterAttributes::Changed() { OnChange(this); }

// --- Highlighter -----------------------------------------------------------------------------

TCodeHighlighter::TCodeHighlighter(TComponent* AOwner) : TComponent(AOwner) {}

TCodeHighlighter::~TCodeHighlighter()
{
    // The list owns its attributes, so pointers to them kept by a derived class or a caller end
    // here too.
    for (TCodeHighlighterAttributes* attribute : FAttributes)
        Free(attribute);
}

TCodeHighlighterAttributes* TCodeHighlighter::AddAttribute(TCodeHighlighterAttributes* AAttribute)
{
    // The same attribute must not be added twice, or the destructor would free it twice.
    FAttributes.push_back(AAttribute);
    AAttribute->OnChange = TNotifyEvent(this, &TCodeHighlighter::DefHighlightChange);
    return AAttribute;
}

TCodeHighlighterAttributes* TCodeHighlighter::FindAttribute(const UnicodeString& AName) const
{
    for (TCodeHighlighterAttributes* attribute : FAttributes)
        if (SameText(attribute->StorageName(), AName))
            return attribute;
    return nullptr;
}

TCodeHighlighterAttributes* TCodeHighlighter::GetDefaultAttribute(TDefaultAttribute) const { return nullptr; }

void TCodeHighlighter::SetLine(const UnicodeString& ALine, Integer ALineNumber)
{
    FLine = ALine;
    FLineNumber = ALineNumber;
    FRun = 0;
    FTokenPos = 0;
    // The positions must be back at 0 by now, because Next() starts its token at FRun.
    Next();
}

UnicodeString TCodeHighlighter::GetToken() const
{
    // Next() may leave FRun one past the length to mark the end. In a line of 5 characters an FRun
    // of 6 is cut to 5, and with FTokenPos at 5 the token is empty.
    const Integer end = std::min(FRun, Integer(FLine.size()));
    return FTokenPos < end ? FLine.substr(size_t(FTokenPos), size_t(end - FTokenPos)) : UnicodeString();
}

bool TCodeHighlighter::IsIdentChar(char16_t C) const
{
    return C == u'_' || (C >= u'0' && C <= u'9') || (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z');
}

void TCodeHighlighter::AddChangeListener(const TNotifyEvent& AListener)
{
    // A listener is kept once, so one change calls it once and one removal is enough.
    if (std::find(FListeners.begin(), FListeners.end(), AListener) == FListeners.end())
        FListeners.push_back(AListener);
}

void TCodeHighlighter::RemoveChangeListener(const TNotifyEvent& AListener)
{
    std::erase(FListeners, AListener);
}

void TCodeHighlighter::DefHighlightChange(TObject*)
{
    // A copy: a listener may go away while it is told.
    const std::vector<TNotifyEvent> listeners = FListeners;
    // The sender is the highlighter, not the attribute that changed. A listener added during the
    // round is first told of the next change.
    for (const TNotifyEvent& listener : listeners)
        listener(this);
}

// --- Registry --------------------------------------------------------------------------------

namespace {
struct TCodeHighlighterEntry {
    UnicodeString Language;
    TClass Class;
};

std::mutex& HighlighterRegistryLock()
{
    // Static inside the function, so the lock exists by the first call, even one made while other
    // globals are still being constructed.
    static std::mutex lock;
    return lock;
}

std::vector<TCodeHighlighterEntry>& HighlighterRegistry()
{
    static std::vector<TCodeHighlighterEntry> entries;
    return entries;
}
} // namespace

void RegisterCodeHighlighter(TClass AClass)
{
    // The language name is the instance's: one made for the asking.
    TObject* sample = AClass && AClass->Construct ? AClass->Construct(nullptr) : nullptr;
    auto* highlighter = dynamic_cast<TCodeHighlighter*>(sample);
    if (!highlighter) {
        Free(sample);
        throw EInvalidOperation(u"Not a creatable highlighter class");
    }
    // The name is read and the sample freed before the lock is taken, so no highlighter code runs
    // here under the mutex, which is not recursive.
    const UnicodeString language = highlighter->LanguageName();
    Free(highlighter);
    std::lock_guard guard(HighlighterRegistryLock());
    auto& entries = HighlighterRegistry();
    for (TCodeHighlighterEntry& entry : entries)
        if (SameText(entry.Language, language)) {
            // The entry keeps its place in the order and the spelling of the first registration.
            entry.Class = AClass;
            return;
        }
    entries.push_back({language, AClass});
}

std::vector<TClass> CodeHighlighters()
{
    std::lock_guard guard(HighlighterRegistryLock());
    // A copy, so the caller can walk it without holding the lock.
    std::vector<TClass> classes;
    for (const TCodeHighlighterEntry& entry : HighlighterRegistry())
        classes.push_back(entry.Class);
    return classes;
}

TClass FindCodeHighlighter(const UnicodeString& ALanguageName)
{
    std::lock_guard guard(HighlighterRegistryLock());
    for (const TCodeHighlighterEntry& entry : HighlighterRegistry())
        if (SameText(entry.Language, ALanguageName))
            return entry.Class;
    return nullptr;
}
