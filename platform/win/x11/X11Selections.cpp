// Selections: the clipboard as the CLIPBOARD selection, and the transfers
// that the clipboard and drag and drop share (TARGETS, INCR both ways).
#include <algorithm>
#include <chrono>

#include "platform/win/ClipboardFormats.h"
#include "platform/win/x11/X11Internal.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>

namespace {
using TClock = std::chrono::steady_clock;

// 268,435,456 bytes. SelectionEvent passes it as the limit of a property read and also checks the
// running sum of INCR chunks against it.
constexpr size_t MaxTransfer = size_t(256) << 20; // what one format may bring
// Counts entries looked at in a TARGETS reply, zero atoms included; the rest of a longer list is
// ignored.
constexpr size_t MaxTargets = 4096;
// Convert starts this wait afresh whenever Progress changes, so a large transfer may last much
// longer as long as chunks keep coming.
constexpr auto Stall = std::chrono::seconds(1);     // a transfer without progress for this long fails
constexpr auto Abandon = std::chrono::seconds(10);  // an INCR reader that stopped taking chunks
} // namespace

// Takes the selection first and stores the items after that, so a failed attempt leaves Items,
// Owned and Sequence as they were.
bool TX11Backend::TClipboardStore::SetContent(std::vector<TClipboardItem> items)
{
    TGuard guard(B);
    // A real server time rather than CurrentTime: Since is compared with the times of later
    // requests and clears, and is handed out as the TIMESTAMP target.
    const Time time = B.ServerTime();
    XSetSelectionOwner(B.Dpy, B.A.CLIPBOARD, B.Util, time);
    // XSetSelectionOwner reports no result, and the server ignores a request older than the last
    // ownership change; asking for the owner tells whether it worked.
    if (XGetSelectionOwner(B.Dpy, B.A.CLIPBOARD) != B.Util)
        return false;
    Items = std::move(items);
    Owned = true;
    Since = time;
    ++Sequence;
    return true;
}

std::vector<UnicodeString> TX11Backend::TClipboardStore::OwnFormats() const
{
    std::vector<UnicodeString> formats;
    for (const TClipboardItem& item : Items)
        formats.push_back(item.Format);
    return formats;
}

// With two items of the same format the first one wins. When none matches, data is left untouched.
bool TX11Backend::TClipboardStore::OwnData(const UnicodeString& format, TBytes& data) const
{
    for (const TClipboardItem& item : Items)
        if (item.Format == format) {
            data = item.Data;
            return true;
        }
    return false;
}

std::vector<UnicodeString> TX11Backend::TClipboardStore::Formats()
{
    TGuard guard(B);
    // While we own the selection the answer comes straight from Items, without a transfer to
    // ourselves.
    return Owned ? OwnFormats() : B.FormatsOf(B.ConvertTargets(B.A.CLIPBOARD, CurrentTime));
}

bool TX11Backend::TClipboardStore::GetData(const UnicodeString& format, TBytes& data)
{
    TGuard guard(B);
    if (Owned)
        return OwnData(format, data);
    // Runs two or more transfers in a row, TARGETS and then the data, so a silent owner can hold
    // the caller, and the guard, for about a second.
    return B.ConvertFormat(B.A.CLIPBOARD, B.ConvertTargets(B.A.CLIPBOARD, CurrentTime), format, CurrentTime, data);
}

DWORD TX11Backend::TClipboardStore::SequenceNumber()
{
    TGuard guard(B);
    B.Drain(); // ownership changes of other programs
    return Sequence;
}

IClipboardStore& TX11Backend::Clipboard() { return *FClipboard; }

std::unique_ptr<TX11Backend::TClipboardStore> TX11Backend::MakeClipboardStore()
{
    return std::make_unique<TClipboardStore>(*this);
}

// Pairs each target atom with the format that serves it. When two formats share a target, the
// earlier format keeps it, so the order of the items decides; Serve relies on an atom appearing
// once.
std::vector<std::pair<Atom, UnicodeString>> TX11Backend::TargetsFor(const std::vector<UnicodeString>& formats)
{
    std::vector<std::pair<Atom, UnicodeString>> targets;
    for (const UnicodeString& format : formats)
        for (const UnicodeString& name : SelectionTargetsOfFormat(format)) {
            const Atom atom = XInternAtom(Dpy, StringToUtf8(name).c_str(), False);
            if (std::none_of(targets.begin(), targets.end(), [&](auto& t) { return t.first == atom; }))
                targets.emplace_back(atom, format);
        }
    return targets;
}

// The reverse of TargetsFor: several targets of one format collapse into one entry, at the place
// of the first, and targets without a known format drop out.
std::vector<UnicodeString> TX11Backend::FormatsOf(const std::vector<Atom>& targets)
{
    std::vector<UnicodeString> formats;
    for (Atom target : targets) {
        const UnicodeString format = FormatOfSelectionTarget(Utf8ToString(AtomName(target)));
        if (!format.empty() && std::find(formats.begin(), formats.end(), format) == formats.end())
            formats.push_back(format);
    }
    return formats;
}

// Asks the selection's owner for one target and waits for it. The answer arrives through
// SelectionEvent, which fills FIncoming while WaitUntil runs here. False means refused, stalled,
// failed or already busy, and value is then unchanged.
bool TX11Backend::Convert(Atom selection, Atom target, Time time, TX11Property& value)
{
    if (FIncoming) // one transfer at a time; a nested one would take the other's events
        return false;
    // A leftover from an earlier transfer must not be read as the answer to this one.
    XDeleteProperty(Dpy, Util, A.ORVO_TRANSFER);
    FIncoming = std::make_unique<TIncoming>();
    FIncoming->Selection = selection;
    FIncoming->Target = target;
    // FIncoming has to be in place before events are handled again, since SelectionEvent drops a
    // SelectionNotify that matches no transfer.
    XConvertSelection(Dpy, selection, target, A.ORVO_TRANSFER, Util, time);
    TIncoming& in = *FIncoming;
    for (;;) {
        // A snapshot for this round: the wait ends on completion, on a newer Progress, or after
        // Stall with neither. Only a newer Progress leads to another round.
        const auto progress = in.Progress;
        if (!WaitUntil([&] { return in.Done || in.Progress != progress; }, int(std::chrono::milliseconds(Stall).count())) ||
            in.Done)
            break;
    }
    const bool ok = in.Done && in.Ok;
    if (ok)
        value = std::move(in.Value);
    // From here on a late answer finds no transfer and is ignored.
    FIncoming.reset();
    return ok;
}

// An empty list stands both for a failed transfer and for an owner that offers nothing.
std::vector<Atom> TX11Backend::ConvertTargets(Atom selection, Time time)
{
    std::vector<Atom> targets;
    TX11Property p;
    if (!Convert(selection, A.TARGETS, time, p) || p.Format != 32)
        return targets;
    for (size_t i = 0; i < p.Count() && i < MaxTargets; ++i)
        if (p.Long(i))
            targets.push_back(Atom(p.Long(i)));
    return targets;
}

// Tries the targets of the format in the order SelectionTargetsOfFormat gives them, skipping those
// not offered. A failed transfer or an unusable value moves on to the next target instead of
// ending the search.
bool TX11Backend::ConvertFormat(Atom selection, const std::vector<Atom>& offered, const UnicodeString& format,
                                Time time, TBytes& data)
{
    for (const UnicodeString& name : SelectionTargetsOfFormat(format)) {
        const Atom target = XInternAtom(Dpy, StringToUtf8(name).c_str(), False);
        if (std::find(offered.begin(), offered.end(), target) == offered.end())
            continue;
        TX11Property p;
        if (!Convert(selection, target, time, p) || p.Format != 8)
            continue;
        const TBytes raw(reinterpret_cast<const Byte*>(p.Data.data()), p.Data.size());
        if (TargetDataToFormat(name, format, raw, data))
            return true;
    }
    return false;
}

// Answers one conversion request. The requestor is told the outcome by SelectionNotify: its
// property stays None, meaning refusal, unless a branch below has written a value.
void TX11Backend::Serve(const XSelectionRequestEvent& e, const std::vector<UnicodeString>& formats, Time since,
                        const std::function<bool(const UnicodeString&, TBytes&)>& get)
{
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = e.requestor;
    reply.xselection.selection = e.selection;
    reply.xselection.target = e.target;
    reply.xselection.time = e.time;
    reply.xselection.property = None;
    const Atom property = e.property ? e.property : e.target; // obsolete requestors name no property
    const auto targets = TargetsFor(formats);
    if (e.target == A.TARGETS) {
        // Xlib takes format 32 data as an array of long, even where long has 64 bits, so the atoms
        // cannot be passed as 32-bit integers.
        std::vector<long> atoms{long(A.TARGETS), long(A.TIMESTAMP)};
        for (auto& [atom, format] : targets)
            atoms.push_back(long(atom));
        XChangeProperty(Dpy, e.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(atoms.data()), int(atoms.size()));
        reply.xselection.property = property;
    } else if (e.target == A.TIMESTAMP) {
        const long stamp = long(since);
        XChangeProperty(Dpy, e.requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&stamp), 1);
        reply.xselection.property = property;
    } else {
        for (auto& [atom, format] : targets) {
            if (atom != e.target)
                continue;
            TBytes data, out;
            if (get(format, data) && FormatDataToTarget(format, Utf8ToString(AtomName(atom)), data, out)) {
                // The property is written before the SelectionNotify goes out below, because the
                // requestor reads it as soon as that arrives. For INCR it holds the announced size
                // at that point.
                SendBytes(e.requestor, property, e.target, std::string(out.begin(), out.end()));
                reply.xselection.property = property;
            }
            break;
        }
    }
    // With an event mask of 0 the event goes to the client that created the requestor window.
    XSendEvent(Dpy, e.requestor, False, 0, &reply);
}

// Small data is written at once. Larger data is only announced here and queued in FOutgoing;
// SelectionEvent then sends a chunk for each deletion of the property.
void TX11Backend::SendBytes(Window requestor, Atom property, Atom type, std::string data)
{
    const long maxRequest = XExtendedMaxRequestSize(Dpy) ? XExtendedMaxRequestSize(Dpy) : XMaxRequestSize(Dpy);
    // The request size is in units of 4 bytes, and half of it is used, leaving room for the
    // request's header. A maximum of 65535 units gives 131070 bytes; 4194303 units would give
    // about 8 MB and is cut to 262144.
    const size_t chunk = std::clamp<size_t>(size_t(maxRequest) * 4 / 2, 4096, 256 * 1024);
    if (data.size() <= chunk) {
        XChangeProperty(Dpy, requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
        return;
    }
    // Large: the requestor takes it in chunks, deleting each (INCR).
    XSelectInput(Dpy, requestor, PropertyChangeMask);
    // Selecting PropertyChangeMask comes before this write, or the deletion that asks for the
    // first chunk could be missed.
    const long size = long(data.size());
    XChangeProperty(Dpy, requestor, property, A.INCR, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    auto out = std::make_unique<TOutgoing>();
    out->Requestor = requestor;
    out->Property = property;
    out->Type = type;
    out->Data = std::move(data);
    FOutgoing.push_back(std::move(out));
}

bool TX11Backend::SelectionEvent(const XEvent& e)
{
    if (FFixesEvent >= 0 && e.type == FFixesEvent + XFixesSelectionNotify) {
        const auto& f = reinterpret_cast<const XFixesSelectionNotifyEvent&>(e);
        // Taking the selection in SetContent raised Sequence already, so the notice with our
        // window and our time must not raise it again.
        if (f.selection == A.CLIPBOARD && !(f.owner == Util && f.selection_timestamp == FClipboard->Since))
            ++FClipboard->Sequence; // another owner (ours was counted when we took it)
        if (f.selection == FCompositorSelection) {
            TBackendEvent changed;
            changed.Kind = TBackendEventKind::CompositionChanged;
            Post(changed);
        }
        return true;
    }
    switch (e.type) {
    case SelectionRequest: {
        const XSelectionRequestEvent& r = e.xselectionrequest;
        TClipboardStore& c = *FClipboard;
        // A request dated before Since was meant for the previous owner, so it gets none of our
        // items; CurrentTime counts as now.
        if (r.selection == A.CLIPBOARD && r.owner == Util && c.Owned && (r.time == CurrentTime || r.time >= c.Since))
            Serve(r, c.OwnFormats(), c.Since,
                  [&](const UnicodeString& format, TBytes& data) { return c.OwnData(format, data); });
        else
            Serve(r, {}, CurrentTime, [](const UnicodeString&, TBytes&) { return false; }); // refused
        return true;
    }
    case SelectionClear:
        // A clear older than Since belongs to an earlier ownership. If we have taken the selection
        // again meanwhile, acting on it would throw away the new items.
        if (e.xselectionclear.selection == A.CLIPBOARD && e.xselectionclear.window == Util &&
            e.xselectionclear.time >= FClipboard->Since) {
            FClipboard->Owned = false;
            FClipboard->Items.clear();
            // With XFixes the notice about the new owner raises Sequence; counting here as well
            // would count one change twice.
            if (FFixesEvent < 0)
                ++FClipboard->Sequence;
        }
        return true;
    case SelectionNotify: {
        const XSelectionEvent& s = e.xselection;
        // Answers to a transfer that was given up, or for another target, are dropped here.
        if (s.requestor != Util || !FIncoming || FIncoming->Done || s.selection != FIncoming->Selection ||
            s.target != FIncoming->Target)
            return true;
        TIncoming& in = *FIncoming;
        in.Progress = TClock::now();
        if (s.property == None) {
            in.Done = true;
            return true;
        }
        TX11Property p = GetProperty(Util, s.property, MaxTransfer, true);
        if (p.Type == A.INCR) {
            in.Incr = true; // deleting the property asked for the first chunk
            in.Value = TX11Property{};
            // Done stays false, so Convert goes on waiting; the chunks arrive as PropertyNotify
            // events.
            return true;
        }
        in.Done = true;
        in.Ok = p.Format != 0;
        in.Value = std::move(p);
        return true;
    }
    case PropertyNotify: {
        const XPropertyEvent& p = e.xproperty;
        if (p.window == Util) {
            // Incr is set only once the SelectionNotify has been handled, so the property change
            // that announced the transfer is not taken for a chunk.
            if (FIncoming && FIncoming->Incr && !FIncoming->Done && p.atom == A.ORVO_TRANSFER &&
                p.state == PropertyNewValue) {
                TIncoming& in = *FIncoming;
                in.Progress = TClock::now();
                TX11Property chunk = GetProperty(Util, p.atom, MaxTransfer, true);
                if (chunk.Format == 0 || (in.Value.Format && chunk.Format != in.Value.Format) ||
                    in.Value.Data.size() + chunk.Data.size() > MaxTransfer) {
                    in.Done = true; // malformed or too large: the transfer fails
                    return true;
                }
                // A chunk of no bytes marks the end of an INCR transfer.
                if (chunk.Data.empty()) {
                    in.Done = in.Ok = true;
                    // When the first chunk was already the empty one, no format is known yet; 8
                    // lets ConvertFormat accept the value as empty data.
                    if (!in.Value.Format)
                        in.Value.Format = 8;
                    return true;
                }
                in.Value.Type = chunk.Type;
                in.Value.Format = chunk.Format;
                in.Value.Data += chunk.Data;
            }
            return p.atom == A.ORVO_TRANSFER || p.atom == A.ORVO_TIME;
        }
        const auto now = TClock::now();
        // A deletion asks for the next chunk. 300000 bytes go out as four chunks of 65536, one of
        // 37856 and an empty one, whose sending removes the entry. The same pass drops other
        // transfers whose Progress is more than Abandon old.
        for (auto it = FOutgoing.begin(); it != FOutgoing.end();) {
            TOutgoing& out = **it;
            if (out.Requestor == p.window && out.Property == p.atom && p.state == PropertyDelete) {
                const size_t n = std::min<size_t>(out.Data.size() - out.Sent, 64 * 1024);
                XChangeProperty(Dpy, out.Requestor, out.Property, out.Type, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(out.Data.data() + out.Sent), int(n));
                out.Sent += n;
                out.Progress = now;
                if (n == 0) { // the empty chunk ended it
                    it = FOutgoing.erase(it);
                    continue;
                }
            } else if (now - out.Progress > Abandon) {
                it = FOutgoing.erase(it);
                continue;
            }
            ++it;
        }
        // False even when a chunk was sent, so the result does not say whether a transfer matched.
        return false;
    }
    default: return false;
    }
}
