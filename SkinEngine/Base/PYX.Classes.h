#pragma once
// The bases of named skin objects and of skin event handlers.
#include "SkinEngine/Providers/PYX.Binding.h"
#include "platform/ole/DataObject.h"
#include "platform/vcl/VclTypes.h"

// Every named skin object; a rename reaches the design desktop.
class TPYXComponent : public TPYXBindingClient {
    DECLARE_CLASS(TPYXComponent, TPYXBindingClient)
public:
    using TPYXBindingClient::TPYXBindingClient;
    void SetName(const TComponentName& AValue) override;
};

// What a handler run by a mouse click gets.
class TPYXMouseEventArguments : public TPersistent {
    DECLARE_CLASS(TPYXMouseEventArguments, TPersistent)
public:
    TPYXMouseEventArguments(TMouseButton AButton, const TPoint& APoint) : FButton(AButton), FX(APoint.X), FY(APoint.Y)
    {
    }
    TMouseButton Button() const { return FButton; }
    TPoint Point() const { return TPoint{FX, FY}; }

private:
    TMouseButton FButton;
    Integer FX, FY;
};

// Runs when the provider behind its "Handler" pin reports a change.
class TPYXEventHandler : public TPYXBindingClient {
    DECLARE_CLASS(TPYXEventHandler, TPYXBindingClient)
public:
    using TPYXBindingClient::TPYXBindingClient;

    void Execute(TObject* ASender);
    void Execute(TObject* ASender, TMouseButton AButton, const TPoint& APoint);
    // Owned arguments are freed afterwards, also when the handler raises.
    void Execute(TObject* ASender, TObject* AArguments, TStreamOwnership AOwnership);

protected:
    void RegisterPins() override;
    virtual void DoExecute(TObject* ASender, TObject* AArguments) = 0;
};
