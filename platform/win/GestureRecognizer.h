#pragma once
// The gestures of one touch sequence (from the first finger down to the last
// one up, and to the end of a pan coasting after them), as Gestures.h
// describes them: fed the touch points with their times (milliseconds), it
// answers the steps the window layer takes, gesture messages and mouse
// input. Only the first two fingers count; the others are ignored until they
// lift.
#include <deque>
#include <vector>

#include "platform/win/Gestures.h"

// What the target window wants, from its gesture configuration.
struct TGestureWants {
    bool Pan = false;
    bool PanVertically = false; // with a single finger
    bool PanHorizontally = false;
    bool Zoom = false;
    bool TwoFingerTap = false;
    bool Rotate = false;
    bool PressAndTap = false;
    bool Inertia = false; // a pan coasts on after it is lifted
};

struct TGestureStep {
    enum class TKind : Byte { Gesture, MouseMove, MouseDown, MouseUp };
    TKind Kind = TKind::Gesture;
    DWORD Id = 0;    // GID_* of a gesture
    DWORD Flags = 0; // GF_*
    POINT Location;
    UInt64 Arguments = 0;
};

// The argument of a GID_ROTATE for an angle in radians (-2 pi .. 2 pi).
UInt64 GestureRotateArgument(double angle);

class TGestureRecognizer {
public:
    // A second finger that comes at least this long after the first one
    // makes press and tap; sooner, the two tap together.
    static constexpr UInt64 PressTime = 200;
    // A pan coasts when its last tenth of a second (at least CoastSampleTime
    // of it) moved faster than CoastMinSpeed pixels a millisecond; it slows
    // by CoastDeceleration pixels a millisecond each millisecond.
    static constexpr UInt64 CoastWindow = 100;
    static constexpr UInt64 CoastSampleTime = 20;
    static constexpr double CoastMinSpeed = 0.2;
    static constexpr double CoastDeceleration = 0.004;

    // Fingers that move less than threshold pixels (from where they touched,
    // or from each other) have not moved.
    explicit TGestureRecognizer(int threshold) : FThreshold(threshold) {}

    // A sequence runs.
    bool Active() const { return FMode != TMode::Idle; }
    // A lifted pan moves on; Coast gives its steps.
    bool Coasting() const { return FCoast.Running; }
    // The first finger of a sequence.
    void Start(const TGestureWants& wants, UINT id, POINT p, UInt64 time, std::vector<TGestureStep>& out);
    // A finger during a coasting pan stops it first.
    void Down(UINT id, POINT p, UInt64 time, std::vector<TGestureStep>& out);
    void Move(UINT id, POINT p, UInt64 time, std::vector<TGestureStep>& out);
    void Up(UINT id, POINT p, UInt64 time, std::vector<TGestureStep>& out);
    // Where the coasting pan is at that time; it ends once it has stopped.
    void Coast(UInt64 time, std::vector<TGestureStep>& out);
    // Ends a coasting pan where it is (and the sequence, when no finger is down).
    void StopCoasting(std::vector<TGestureStep>& out);

private:
    enum class TMode : Byte { Idle, Undecided, Mouse, Pan, Zoom, Rotate, Over };
    struct TContact {
        UINT Id = 0;
        POINT Start;
        POINT Now;
        UInt64 DownTime = 0;
    };
    struct TSample {
        UInt64 Time;
        POINT At;
    };
    struct TCoast {
        bool Running = false;
        double X = 0, Y = 0;   // where it was lifted
        double Dx = 0, Dy = 0; // unit direction
        double Speed = 0;      // pixels a millisecond when lifted
        UInt64 Time = 0;       // when it was lifted
        POINT Last;
        UInt64 Arguments = 0;
    };
    TContact* Find(UINT id);
    POINT Middle(bool start) const;
    UInt64 Distance(bool start) const;
    double Angle() const;
    // Where the running pan, zoom or rotation is now, as its step.
    TGestureStep Current(DWORD flags) const;
    void Decide(std::vector<TGestureStep>& out);
    void Emit(const TGestureStep& step, UInt64 time, std::vector<TGestureStep>& out);
    // From the pan's last samples; false when too slow or too short to tell.
    bool StartCoast(POINT at, UInt64 time, UInt64 arguments);
    void EndIfDone(POINT p, std::vector<TGestureStep>& out);
    static void Mouse(TGestureStep::TKind kind, POINT p, std::vector<TGestureStep>& out);

    const int FThreshold;
    TGestureWants FWants;
    TMode FMode = TMode::Idle;
    std::vector<TContact> FContacts; // at most two
    std::vector<UINT> FIgnored;      // the other fingers down
    double FLastAngle = 0;           // of the line between two fingers
    double FTurned = 0;              // since they touched, counter-clockwise on the screen
    std::deque<TSample> FSamples;    // of the running pan
    TCoast FCoast;
};
