#pragma once
// The gestures of one touch sequence (from the first finger down to the last
// one up), as Gestures.h describes them: fed the touch points, it answers
// the steps the window layer takes, gesture messages and mouse input. Only
// the first two fingers count; the others are ignored until they lift.
#include <vector>

#include "platform/win/Gestures.h"

// What the target window wants, from its gesture configuration.
struct TGestureWants {
    bool Pan = false;
    bool PanVertically = false; // with a single finger
    bool PanHorizontally = false;
    bool Zoom = false;
    bool TwoFingerTap = false;
};

struct TGestureStep {
    enum class TKind : Byte { Gesture, MouseMove, MouseDown, MouseUp };
    TKind Kind = TKind::Gesture;
    DWORD Id = 0;    // GID_* of a gesture
    DWORD Flags = 0; // GF_*
    POINT Location;
    UInt64 Arguments = 0;
};

class TGestureRecognizer {
public:
    // Fingers that move less than threshold pixels (from where they touched,
    // or from each other) have not moved.
    explicit TGestureRecognizer(int threshold) : FThreshold(threshold) {}

    // A sequence runs.
    bool Active() const { return FMode != TMode::Idle; }
    // The first finger of a sequence.
    void Start(const TGestureWants& wants, UINT id, POINT p, std::vector<TGestureStep>& out);
    void Down(UINT id, POINT p, std::vector<TGestureStep>& out);
    void Move(UINT id, POINT p, std::vector<TGestureStep>& out);
    void Up(UINT id, POINT p, std::vector<TGestureStep>& out);

private:
    enum class TMode : Byte { Idle, Undecided, Mouse, Pan, Zoom, Over };
    struct TContact {
        UINT Id = 0;
        POINT Start;
        POINT Now;
    };
    TContact* Find(UINT id);
    POINT Middle(bool start) const;
    UInt64 Distance(bool start) const;
    // Where the running pan or zoom is now, as its step.
    TGestureStep Current(DWORD flags) const;
    void Decide(std::vector<TGestureStep>& out);
    static void Mouse(TGestureStep::TKind kind, POINT p, std::vector<TGestureStep>& out);

    const int FThreshold;
    TGestureWants FWants;
    TMode FMode = TMode::Idle;
    std::vector<TContact> FContacts; // at most two
    std::vector<UINT> FIgnored;      // the other fingers down
};
