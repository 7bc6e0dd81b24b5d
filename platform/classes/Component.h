#pragma once
// TComponent: named, owned objects. An owner frees the components it owns;
// components that asked for free notification are told when one of them is
// freed (and owners are told of their own components coming and going).
#include <functional>
#include <vector>

#include "platform/classes/Persistent.h"

DECLARE_ENUM(TComponentStateItem, csLoading, csReading, csWriting, csDestroying, csDesigning, csAncestor, csUpdating,
             csFixups, csFreeNotification, csInline, csDesignInstance)
using TComponentState = TSet<TComponentStateItem>;

enum TOperation : Byte { opInsert, opRemove };

using TComponentName = UnicodeString;
using TGetChildProc = std::function<void(TComponent* child)>;

class TReader;
class TWriter;

class TComponent : public TPersistent, public virtual IUnknown {
    DECLARE_CLASS(TComponent, TPersistent)
public:
    // Joins the owner's components; the owner hears of it (opInsert) once the
    // component is fully constructed.
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;

    // Interfaces from the class's table; components are not counted.
    HRESULT QueryInterface(const TGUID& iid, void** obj) override;
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }

    TComponent* Owner() const { return FOwner; }
    Integer ComponentCount() const { return Integer(FComponents.size()); }
    // Index 0..ComponentCount-1, else EListError "List index out of bounds (%d)".
    TComponent* Components(Integer index) const;
    // The place among the owner's components (-1 without owner); setting it
    // moves the component, clamped to the list.
    Integer ComponentIndex() const;
    void SetComponentIndex(Integer value);
    // The first owned component of that name, ignoring ASCII case.
    TComponent* FindComponent(std::u16string_view name) const;
    // Takes a component over from its current owner, if any.
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    void DestroyComponents();
    // Marks this component and its own as being destroyed.
    void Destroying();

    const TComponentName& Name() const { return FName; }
    // Raises EComponentError for a name that is not an identifier
    // ("''%s'' is not a valid component name") and for one that another
    // component of the owner bears ("A component named %s already exists").
    virtual void SetName(const TComponentName& value);
    NativeInt Tag() const { return FTag; }
    void SetTag(NativeInt value) { FTag = value; }
    // The design-time position kept by designers.
    Integer DesignInfo() const { return FDesignInfo; }
    void SetDesignInfo(Integer value) { FDesignInfo = value; }

    TComponentState ComponentState() const { return FComponentState; }
    virtual void Loaded();
    virtual void SetDesigning(bool value, bool setChildren = true);
    void Updating() { FComponentState.Include(csUpdating); }
    void Updated() { FComponentState.Exclude(csUpdating); }

    // Asks to be told (Notification with opRemove) when the component is
    // freed, and tells it the same of this one; components of one owner hear
    // of each other through the owner.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    // The streaming hierarchy: a parent other than the owner, and the
    // components to write as children.
    virtual TComponent* GetParentComponent() const { return nullptr; }
    virtual bool HasParent() const { return false; }
    virtual void GetChildren(const TGetChildProc& proc, TComponent* root) {}

    // Component streams (Reader.h, Writer.h). ReadState reads the properties
    // and the children; WriteState writes them.
    virtual void ReadState(TReader* reader);
    virtual void WriteState(TWriter* writer);
    // The design-time position as "Left" and "Top" (low and high word of
    // DesignInfo), written when not zero.
    void DefineProperties(TFiler* filer) override;
    // Where children read from a stream go: their owner (nil: the root being
    // read) and their parent.
    virtual TComponent* GetChildOwner() { return nullptr; }
    virtual TComponent* GetChildParent() { return this; }
    virtual void SetParentComponent(TComponent* value) {}
    // Moves a child read with a position to that place among the children.
    virtual void SetChildOrder(TComponent* child, Integer order) {}
    // Events in streams are stored by method name; a root answers them here
    // from its published methods (an unassigned method and "" when unknown).
    // The event type refuses a handler of another signature.
    virtual TMethod FindMethod(std::u16string_view name, const TTypeInfo* eventType);
    virtual UnicodeString FindMethodName(const TMethod& method) { return MethodName(method); }

    TPersistent* GetOwner() const override { return FOwner; }
    // The component's name.
    UnicodeString GetNamePath() const override { return FName; }

protected:
    // A component was inserted into or is being removed from the owner's
    // components, or a component this one asked about is being freed. The base
    // drops the free notification and passes it on to the owned components.
    virtual void Notification(TComponent* component, TOperation operation);
    virtual void ValidateRename(TComponent* component, const TComponentName& curName,
                                const TComponentName& newName);
    void ChangeName(const TComponentName& newName) { FName = newName; }

private:
    friend class TReader;
    friend class TWriter;
    // Creates a component of the class with csLoading and csReading set before
    // its constructors run, as the reader needs.
    static TComponent* CreateForReading(TClass cls, TComponent* owner);
    void Insert(TComponent* component);
    void Remove(TComponent* component);
    void RemoveNotification(TComponent* component);
    void RemoveFreeNotifications();

    TComponent* FOwner = nullptr;
    TComponentName FName;
    NativeInt FTag = 0;
    Integer FDesignInfo = 0;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
    TComponentState FComponentState;
};
