#pragma once
// The hit test of the data views: the tree list's, plus numbers carried as
// hit data (a letter, a scroll delta, a rating position, a link index). The
// hit test owns the boxes that carry them until its next reset.
#include <memory>
#include <vector>

#include "NUX/Controls/NUX.UI.TreeList.SubClass.h"

// A number handed through the hit data, which holds objects.
class TYOXHitTestValue : public TObject {
    DECLARE_CLASS(TYOXHitTestValue, TObject)
public:
    explicit TYOXHitTestValue(Integer value) : Value(value) {}
    Integer Value;
};

class TYOXDataViewHitTest : public TNUXTreeListSubClassHitTest {
    DECLARE_CLASS(TYOXDataViewHitTest, TNUXTreeListSubClassHitTest)
public:
    void Reset() override;

    void SetHitObjectValue(const UnicodeString& Key, Integer Value);
    // False when the key holds no number.
    bool GetHitObjectValue(const UnicodeString& Key, Integer& Value) const;

private:
    std::vector<std::unique_ptr<TYOXHitTestValue>> FValues;
};
