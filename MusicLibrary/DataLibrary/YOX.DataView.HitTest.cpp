/*
 * Carries plain integers as hit data by boxing each one in an object owned here.
 */
#include "MusicLibrary/DataLibrary/YOX.DataView.HitTest.h"

IMPLEMENT_CLASS(TYOXHitTestValue)
IMPLEMENT_CLASS(TYOXDataViewHitTest)

void TYOXDataViewHitTest::Reset()
{
    // The inherited reset runs while the boxes still exist; only then are they freed.
    inherited::Reset();
    FValues.clear();
}

void TYOXDataViewHitTest::SetHitObjectValue(const UnicodeString& Key, Integer Value)
{
    // Setting a key again adds another box, and the earlier one stays until Reset.
    FValues.push_back(std::make_unique<TYOXHitTestValue>(Value));
    SetHitObjectData(Key, FValues.back().get());
}

bool TYOXDataViewHitTest::GetHitObjectValue(const UnicodeString& Key, Integer& Value) const
{
    auto* box = dynamic_cast<TYOXHitTestValue*>(GetHitObjectData(Key));
    if (!box)
        return false;
    Value = box->Value;
    return true;
}
