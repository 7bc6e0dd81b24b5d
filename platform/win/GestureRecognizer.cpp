#include "platform/win/GestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace {
double Length(LONG dx, LONG dy) { return std::hypot(double(dx), double(dy)); }
} // namespace

TGestureRecognizer::TContact* TGestureRecognizer::Find(UINT id)
{
    for (TContact& c : FContacts)
        if (c.Id == id)
            return &c;
    return nullptr;
}

POINT TGestureRecognizer::Middle(bool start) const
{
    if (FContacts.size() < 2)
        return start ? FContacts[0].Start : FContacts[0].Now;
    const POINT a = start ? FContacts[0].Start : FContacts[0].Now;
    const POINT b = start ? FContacts[1].Start : FContacts[1].Now;
    return POINT{(a.x + b.x) / 2, (a.y + b.y) / 2};
}

UInt64 TGestureRecognizer::Distance(bool start) const
{
    if (FContacts.size() < 2)
        return 0;
    const POINT a = start ? FContacts[0].Start : FContacts[0].Now;
    const POINT b = start ? FContacts[1].Start : FContacts[1].Now;
    return UInt64(std::lround(Length(a.x - b.x, a.y - b.y)));
}

TGestureStep TGestureRecognizer::Current(DWORD flags) const
{
    TGestureStep s;
    s.Id = FMode == TMode::Zoom ? GID_ZOOM : GID_PAN;
    s.Flags = flags;
    s.Location = Middle(false);
    s.Arguments = Distance(false);
    return s;
}

void TGestureRecognizer::Mouse(TGestureStep::TKind kind, POINT p, std::vector<TGestureStep>& out)
{
    TGestureStep s;
    s.Kind = kind;
    s.Location = p;
    out.push_back(s);
}

void TGestureRecognizer::Start(const TGestureWants& wants, UINT id, POINT p, std::vector<TGestureStep>& out)
{
    FWants = wants;
    FMode = TMode::Undecided;
    FContacts = {TContact{id, p, p}};
    FIgnored.clear();
    TGestureStep begin;
    begin.Id = GID_BEGIN;
    begin.Flags = GF_BEGIN;
    begin.Location = p;
    out.push_back(begin);
}

void TGestureRecognizer::Down(UINT id, POINT p, std::vector<TGestureStep>& out)
{
    if (!Active())
        return;
    const bool joins = FContacts.size() == 1 && (FMode == TMode::Undecided || FMode == TMode::Pan);
    if (!joins) {
        FIgnored.push_back(id);
        return;
    }
    // A one-finger pan ends; two fingers start afresh from where they are.
    if (FMode == TMode::Pan)
        out.push_back(Current(GF_END));
    FContacts[0].Start = FContacts[0].Now;
    FContacts.push_back(TContact{id, p, p});
    FMode = TMode::Undecided;
}

void TGestureRecognizer::Decide(std::vector<TGestureStep>& out)
{
    TMode mode = TMode::Undecided;
    if (FContacts.size() == 1) {
        const TContact& c = FContacts[0];
        const LONG dx = c.Now.x - c.Start.x, dy = c.Now.y - c.Start.y;
        if (Length(dx, dy) <= FThreshold)
            return;
        const bool horizontal = std::abs(dx) >= std::abs(dy);
        if (FWants.Pan && (horizontal ? FWants.PanHorizontally : FWants.PanVertically))
            mode = TMode::Pan;
        else {
            FMode = TMode::Mouse;
            Mouse(TGestureStep::TKind::MouseMove, c.Start, out);
            Mouse(TGestureStep::TKind::MouseDown, c.Start, out);
            Mouse(TGestureStep::TKind::MouseMove, c.Now, out);
            return;
        }
    } else {
        // Fingers report one at a time: a zoom spreads them more than it
        // moves their middle, a pan the other way round.
        const POINT from = Middle(true), to = Middle(false);
        const double spread = std::abs(double(Distance(false)) - double(Distance(true)));
        const double moved = Length(to.x - from.x, to.y - from.y);
        if (FWants.Zoom && spread > FThreshold && spread > moved)
            mode = TMode::Zoom;
        else if (FWants.Pan && moved > FThreshold)
            mode = TMode::Pan;
        else
            return;
    }
    // The gesture begins where the fingers touched, then follows them.
    FMode = mode;
    TGestureStep begin = Current(GF_BEGIN);
    begin.Location = Middle(true);
    begin.Arguments = Distance(true);
    out.push_back(begin);
    out.push_back(Current(0));
}

void TGestureRecognizer::Move(UINT id, POINT p, std::vector<TGestureStep>& out)
{
    TContact* c = Find(id);
    if (!c || (c->Now.x == p.x && c->Now.y == p.y))
        return;
    c->Now = p;
    switch (FMode) {
    case TMode::Undecided: Decide(out); break;
    case TMode::Mouse: Mouse(TGestureStep::TKind::MouseMove, p, out); break;
    case TMode::Pan:
    case TMode::Zoom: out.push_back(Current(0)); break;
    default: break;
    }
}

void TGestureRecognizer::Up(UINT id, POINT p, std::vector<TGestureStep>& out)
{
    if (TContact* c = Find(id)) {
        Move(id, p, out);
        switch (FMode) {
        case TMode::Undecided:
            if (FContacts.size() == 1) {
                Mouse(TGestureStep::TKind::MouseMove, c->Start, out);
                Mouse(TGestureStep::TKind::MouseDown, c->Start, out);
                Mouse(TGestureStep::TKind::MouseUp, c->Start, out);
            } else if (FWants.TwoFingerTap) {
                TGestureStep tap = Current(0);
                tap.Id = GID_TWOFINGERTAP;
                out.push_back(tap);
            }
            break;
        case TMode::Mouse: Mouse(TGestureStep::TKind::MouseUp, p, out); break;
        case TMode::Pan:
        case TMode::Zoom: out.push_back(Current(GF_END)); break;
        default: break;
        }
        FMode = TMode::Over;
        FContacts.erase(FContacts.begin() + (c - FContacts.data()));
    } else if (auto it = std::find(FIgnored.begin(), FIgnored.end(), id); it != FIgnored.end()) {
        FIgnored.erase(it);
    } else {
        return;
    }
    if (FContacts.empty() && FIgnored.empty() && Active()) {
        FMode = TMode::Idle;
        TGestureStep end;
        end.Id = GID_END;
        end.Flags = GF_END;
        end.Location = p;
        out.push_back(end);
    }
}
