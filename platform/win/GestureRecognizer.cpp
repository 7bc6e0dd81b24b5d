/*
 * Turns the positions and times of fingers into gesture steps or plain mouse input. A sequence
 * starts undecided; each movement is measured until Decide settles on a pan, zoom, rotation or
 * mouse drag, and Up closes whatever was chosen. A fast pan lives on after the lift, moved by
 * calls to Coast with the current time. Steps are appended to the caller's vector in the order
 * they must be carried out, and EndIfDone adds the closing one when no finger is down and nothing
 * coasts.
 */
#include "platform/win/GestureRecognizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {
double Length(double dx, double dy) { return std::hypot(dx, dy); }

// Into (-pi, pi].
double Normalized(double angle)
{
    // Keeps a small turn small across the seam at pi: a line going from 3.1 to -3.1 changes by
    // -6.2, which becomes about 0.08.
    while (angle > std::numbers::pi)
        angle -= 2 * std::numbers::pi;
    while (angle <= -std::numbers::pi)
        angle += 2 * std::numbers::pi;
    return angle;
}

POINT Rounded(double x, double y) { return POINT{LONG(std::lround(x)), LONG(std::lround(y))}; }
} // namespace

UInt64 GestureRotateArgument(double angle)
{
    // Maps -2 pi .. 2 pi onto 0 .. 65535, truncating: no turn gives 32767, a quarter turn
    // counter-clockwise 40959. Without the clamp, larger angles would wrap around in the WORD.
    const double a = std::clamp(angle, -2 * std::numbers::pi, 2 * std::numbers::pi);
    return UInt64(WORD((a + 2 * std::numbers::pi) / (4 * std::numbers::pi) * 65535.0));
}

TGestureRecognizer::TContact* TGestureRecognizer::Find(UINT id)
{
    // The pointer leads into the vector, so it holds only until a contact is added or erased.
    for (TContact& c : FContacts)
        if (c.Id == id)
            return &c;
    return nullptr;
}

POINT TGestureRecognizer::Middle(bool start) const
{
    // At least one contact must exist; with a single one its own position is the middle.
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

// Screen y grows downwards: counter-clockwise as seen is positive.
double TGestureRecognizer::Angle() const
{
    // Needs both contacts; callers check that there are two.
    const POINT a = FContacts[0].Now, b = FContacts[1].Now;
    return std::atan2(-double(b.y - a.y), double(b.x - a.x));
}

TGestureStep TGestureRecognizer::Current(DWORD flags) const
{
    TGestureStep s;
    // Any mode but zoom and rotation reads as a pan here. The two-finger tap uses this while
    // undecided and then replaces the ID.
    s.Id = FMode == TMode::Zoom ? GID_ZOOM : FMode == TMode::Rotate ? GID_ROTATE : GID_PAN;
    s.Flags = flags;
    s.Location = Middle(false);
    s.Arguments = FMode == TMode::Rotate ? GestureRotateArgument(FTurned) : Distance(false);
    return s;
}

void TGestureRecognizer::Emit(const TGestureStep& step, UInt64 time, std::vector<TGestureStep>& out)
{
    if (step.Id == GID_PAN) {
        FSamples.push_back(TSample{time, step.Location});
        // Drops samples older than the coasting window but keeps at least two. At time 500 a
        // sample from 390 goes, one from 400 stays.
        while (FSamples.size() > 2 && FSamples.front().Time + CoastWindow < time)
            FSamples.pop_front();
    }
    out.push_back(step);
}

void TGestureRecognizer::Mouse(TGestureStep::TKind kind, POINT p, std::vector<TGestureStep>& out)
{
    TGestureStep s;
    s.Kind = kind;
    s.Location = p;
    out.push_back(s);
}

void TGestureRecognizer::Start(const TGestureWants& wants, UINT id, POINT p, UInt64 time,
                               std::vector<TGestureStep>& out)
{
    FWants = wants;
    FMode = TMode::Undecided;
    // FTurned and FLastAngle are left alone here, as Down sets them when a second finger joins.
    FContacts = {TContact{id, p, p, time}};
    FIgnored.clear();
    FSamples.clear();
    FCoast = {};
    TGestureStep begin;
    begin.Id = GID_BEGIN;
    begin.Flags = GF_BEGIN;
    begin.Location = p;
    out.push_back(begin);
}

void TGestureRecognizer::Down(UINT id, POINT p, UInt64 time, std::vector<TGestureStep>& out)
{
    // Stopping ends the sequence if no finger is left, and a new one then starts with the same
    // wants. If an ignored finger is still down, the sequence stays open and this finger is
    // ignored too.
    if (Coasting())
        StopCoasting(out);
    if (!Active()) {
        Start(FWants, id, p, time, out);
        return;
    }
    const bool joins = FContacts.size() == 1 && (FMode == TMode::Undecided || FMode == TMode::Pan);
    if (!joins) {
        // Remembered so that the sequence stays open until this finger lifts as well.
        FIgnored.push_back(id);
        return;
    }
    // A one-finger pan ends; two fingers start afresh from where they are.
    if (FMode == TMode::Pan)
        out.push_back(Current(GF_END));
    // Movement made before the second finger came must not count towards the new decision.
    // DownTime stays as it was, because Up compares it to tell a press and tap from a two-finger
    // tap.
    FContacts[0].Start = FContacts[0].Now;
    FContacts.push_back(TContact{id, p, p, time});
    FMode = TMode::Undecided;
    FSamples.clear();
    FLastAngle = Angle();
    FTurned = 0;
}

void TGestureRecognizer::Decide(std::vector<TGestureStep>& out)
{
    TMode mode = TMode::Undecided;
    if (FContacts.size() == 1) {
        const TContact& c = FContacts[0];
        const LONG dx = c.Now.x - c.Start.x, dy = c.Now.y - c.Start.y;
        if (Length(dx, dy) <= FThreshold)
            return;
        // An exact diagonal counts as horizontal.
        const bool horizontal = std::abs(dx) >= std::abs(dy);
        if (FWants.Pan && (horizontal ? FWants.PanHorizontally : FWants.PanVertically))
            mode = TMode::Pan;
        else {
            // No pan is wanted in this direction, so the finger drags with the mouse. The button
            // goes down where the finger first touched, not where it was when the threshold was
            // passed.
            FMode = TMode::Mouse;
            Mouse(TGestureStep::TKind::MouseMove, c.Start, out);
            Mouse(TGestureStep::TKind::MouseDown, c.Start, out);
            Mouse(TGestureStep::TKind::MouseMove, c.Now, out);
            return;
        }
    } else {
        // Fingers report one at a time: a zoom spreads them more than it
        // moves their middle, a pan the other way round. One finger's step
        // also turns the pair about as far as it moves the middle, so a
        // rotation must clearly lead a pan (and a pan a rotation, when
        // rotations are wanted).
        const POINT from = Middle(true), to = Middle(false);
        const double spread = std::abs(double(Distance(false)) - double(Distance(true)));
        const double moved = Length(to.x - from.x, to.y - from.y);
        // The way each finger travels around the middle, in pixels, to compare with the other two:
        // 0.2 radians at 200 pixels apart give 20. It is 0 when rotations are not wanted, and so
        // cannot hold back a pan.
        const double arc = FWants.Rotate ? std::abs(FTurned) * double(Distance(false)) / 2 : 0;
        // If one finger moves outward from 100 to 130 pixels away, spread is 30 and the middle
        // moves 15, so this is a zoom.
        if (FWants.Zoom && spread > FThreshold && spread > moved && spread > arc)
            mode = TMode::Zoom;
        else if (FWants.Rotate && arc > FThreshold && arc > spread && arc > 1.5 * moved)
            mode = TMode::Rotate;
        else if (FWants.Pan && moved > FThreshold && moved > 1.5 * arc)
            mode = TMode::Pan;
        else
            return;
    }
    // The gesture begins where the fingers touched, then follows them.
    FMode = mode;
    // Current takes the ID from FMode, so the mode must be set before this. Location and argument
    // are then put back to their values at the touch.
    TGestureStep begin = Current(GF_BEGIN);
    begin.Location = Middle(true);
    begin.Arguments = mode == TMode::Rotate ? GestureRotateArgument(0) : Distance(true);
    FSamples.clear();
    out.push_back(begin);
}

void TGestureRecognizer::Move(UINT id, POINT p, UInt64 time, std::vector<TGestureStep>& out)
{
    TContact* c = Find(id);
    // Also drops ignored fingers, which have no contact, and repeated reports of the same
    // position.
    if (!c || (c->Now.x == p.x && c->Now.y == p.y))
        return;
    c->Now = p;
    if (FContacts.size() == 2) {
        const double angle = Angle();
        // Summed in small steps, also while undecided, since Decide reads it. The total can
        // therefore pass half a turn, which a single angle could not show.
        FTurned += Normalized(angle - FLastAngle);
        FLastAngle = angle;
    }
    switch (FMode) {
    case TMode::Undecided:
        Decide(out);
        // When Decide chose the mouse it has already sent the current position, so nothing is
        // emitted here.
        if (FMode == TMode::Pan || FMode == TMode::Zoom || FMode == TMode::Rotate)
            Emit(Current(0), time, out);
        break;
    case TMode::Mouse: Mouse(TGestureStep::TKind::MouseMove, p, out); break;
    case TMode::Pan:
    case TMode::Zoom:
    case TMode::Rotate: Emit(Current(0), time, out); break;
    default: break;
    }
}

bool TGestureRecognizer::StartCoast(POINT at, UInt64 time, UInt64 arguments)
{
    if (!FWants.Inertia || FSamples.empty())
        return false;
    // The samples of the last window before the lift.
    const TSample* first = nullptr;
    // Samples are in time order, so this finds the oldest one inside the window. A finger that
    // rested longer than the window before lifting has none, and the pan does not coast.
    for (const TSample& s : FSamples)
        if (s.Time + CoastWindow >= time) {
            first = &s;
            break;
        }
    // The minimum span also keeps the division below from meeting zero.
    if (!first || time < first->Time + CoastSampleTime)
        return false;
    // For example, 40 pixels in 50 milliseconds are 0.8 pixels a millisecond, enough to coast.
    const double span = double(time - first->Time);
    const double dx = (at.x - first->At.x) / span, dy = (at.y - first->At.y) / span;
    const double speed = Length(dx, dy);
    if (speed < CoastMinSpeed)
        return false;
    FCoast.Running = true;
    FCoast.X = at.x;
    FCoast.Y = at.y;
    FCoast.Dx = dx / speed;
    FCoast.Dy = dy / speed;
    FCoast.Speed = speed;
    FCoast.Time = time;
    FCoast.Last = at;
    FCoast.Arguments = arguments;
    return true;
}

void TGestureRecognizer::Up(UINT id, POINT p, UInt64 time, std::vector<TGestureStep>& out)
{
    if (TContact* c = Find(id)) {
        // The lift may bring a new position, which can still decide the gesture before it is
        // closed.
        Move(id, p, time, out);
        c = Find(id);
        switch (FMode) {
        case TMode::Undecided:
            // A finger that never passed the threshold is a click, placed where it first touched.
            if (FContacts.size() == 1) {
                Mouse(TGestureStep::TKind::MouseMove, c->Start, out);
                Mouse(TGestureStep::TKind::MouseDown, c->Start, out);
                Mouse(TGestureStep::TKind::MouseUp, c->Start, out);
            } else if (FContacts[1].DownTime >= FContacts[0].DownTime + PressTime) {
                // The first finger pressed, the second tapped beside it.
                if (FWants.PressAndTap && c == &FContacts[1]) {
                    TGestureStep tap;
                    tap.Id = GID_PRESSANDTAP;
                    tap.Location = FContacts[0].Now;
                    // Signed 16-bit offsets packed into the low and high word: -30 across is
                    // stored as 65506. The DWORD cast keeps a negative dy from filling the upper
                    // half of the 64-bit argument.
                    const WORD dx = WORD(std::int16_t(FContacts[1].Now.x - FContacts[0].Now.x));
                    const WORD dy = WORD(std::int16_t(FContacts[1].Now.y - FContacts[0].Now.y));
                    tap.Arguments = UInt64(DWORD(MAKELONG(dx, dy)));
                    out.push_back(tap);
                }
            } else if (FWants.TwoFingerTap) {
                TGestureStep tap = Current(0);
                tap.Id = GID_TWOFINGERTAP;
                out.push_back(tap);
            }
            break;
        case TMode::Mouse: Mouse(TGestureStep::TKind::MouseUp, p, out); break;
        case TMode::Pan: {
            const TGestureStep last = Current(0);
            // The lifted step carries GF_INERTIA without GF_END; Coast or StopCoasting sends the
            // end later.
            if (StartCoast(last.Location, time, last.Arguments)) {
                TGestureStep lifted = last;
                lifted.Flags = GF_INERTIA;
                out.push_back(lifted);
            } else
                out.push_back(Current(GF_END));
            break;
        }
        case TMode::Zoom:
        case TMode::Rotate: out.push_back(Current(GF_END)); break;
        default: break;
        }
        // Once one of the two counted fingers lifts, the other makes no further steps. This
        // follows the switch because Current and the cases depend on the old mode.
        FMode = TMode::Over;
        FContacts.erase(FContacts.begin() + (c - FContacts.data()));
    } else if (auto it = std::find(FIgnored.begin(), FIgnored.end(), id); it != FIgnored.end()) {
        FIgnored.erase(it);
    } else {
        return;
    }
    EndIfDone(p, out);
}

void TGestureRecognizer::EndIfDone(POINT p, std::vector<TGestureStep>& out)
{
    // The test of Active keeps a second GID_END from being sent for the same sequence.
    if (!FContacts.empty() || !FIgnored.empty() || !Active() || Coasting())
        return;
    FMode = TMode::Idle;
    TGestureStep end;
    end.Id = GID_END;
    end.Flags = GF_END;
    end.Location = p;
    out.push_back(end);
}

void TGestureRecognizer::Coast(UInt64 time, std::vector<TGestureStep>& out)
{
    if (!Coasting())
        return;
    // Even deceleration: it stops after Speed / Deceleration milliseconds.
    const double stop = FCoast.Speed / CoastDeceleration;
    // The times are unsigned, so a clock reading before the lift is taken as 0 instead of wrapping
    // to a huge value.
    const double t = std::min(double(time > FCoast.Time ? time - FCoast.Time : 0), stop);
    // At 0.8 pixels a millisecond the pan stops after 200 milliseconds, having gone 160 - 80 = 80
    // pixels.
    const double s = FCoast.Speed * t - CoastDeceleration * t * t / 2;
    const POINT at = Rounded(FCoast.X + FCoast.Dx * s, FCoast.Y + FCoast.Dy * s);
    const bool stopped = t >= stop;
    // Steps within the same pixel are left out, but the last one must go even then because it
    // carries GF_END.
    if (at.x == FCoast.Last.x && at.y == FCoast.Last.y && !stopped)
        return;
    FCoast.Last = at;
    TGestureStep step;
    step.Id = GID_PAN;
    step.Flags = GF_INERTIA | (stopped ? GF_END : 0);
    step.Location = at;
    step.Arguments = FCoast.Arguments;
    out.push_back(step);
    if (stopped) {
        // Cleared first, as EndIfDone does nothing while the pan coasts.
        FCoast.Running = false;
        EndIfDone(at, out);
    }
}

void TGestureRecognizer::StopCoasting(std::vector<TGestureStep>& out)
{
    if (!Coasting())
        return;
    FCoast.Running = false;
    TGestureStep step;
    step.Id = GID_PAN;
    step.Flags = GF_INERTIA | GF_END;
    // Ends at the last position reported, so stopping does not make the content jump.
    step.Location = FCoast.Last;
    step.Arguments = FCoast.Arguments;
    out.push_back(step);
    EndIfDone(FCoast.Last, out);
}
