#pragma once
// The scale factor from 96 DPI to the screen's, the neutral factor, and DPI
// helpers for objects and fonts.
#include "NUX/Base/NUX.Geometry.h"
#include "platform/classes/Units.h"
#include "platform/vcl/Graphics.h"

// Shutdown frees the scale factors.
extern const TUnit NUXUtilsDPIAwareUnit;

// (screen DPI, 96); listeners hear every Update that changes it.
class TNUXSystemScaleFactor : public TNUXScaleFactor {
    DECLARE_CLASS(TNUXSystemScaleFactor, TNUXScaleFactor)
public:
    void AfterConstruction() override;
    // Reads the screen's DPI again.
    void Update();
    Integer TargetDPI() const;
};

TNUXSystemScaleFactor* SystemScaleFactor();
// 1/1.
TNUXScaleFactor* DefaultScaleFactor();
// The factor the object gives through INUXScaleFactor, else the system's.
TNUXScaleFactor* GetObjectScaleFactor(TObject* AObject);
// The factor applied to 96.
Integer ScaleFactorToDPI(const TNUXScaleFactor* AFactor);
// Within 30..480.
Integer EnsureDPIRange(Integer ADPI);
// AHeight (at 96 DPI) for the target DPI; a cell height becomes the
// equivalent negative character height first.
void SetFontHeightScaled(TFont* AFont, Integer AHeight, Integer ATargetDPI);
