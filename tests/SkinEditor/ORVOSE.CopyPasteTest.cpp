/*
 * Tests how the skin editor copies, pastes, clones and deletes objects. A payload is one mode byte
 * followed by a file list that holds an XML schema; BuildData makes it, Copy puts it on the
 * clipboard, CanPaste reports its mode for a target, and Paste or ApplyData applies it. The damage
 * tests bypass Copy and place raw bytes on the clipboard under the editor's own format.
 * Throughout, a refused or failed paste must leave the target as it was and the global
 * ClipboardOperationActive flag lowered.
 */
#include <gtest/gtest.h>

#include "NUX/Base/NUX.Utils.Clipboard.h"
#include "SkinEditor/ORVOSE.ComponentInfos.h"
#include "SkinEditor/ORVOSE.CopyPaste.h"
#include "SkinEditor/ORVOSE.SkinRuntime.h"
#include "SkinEditor/ORVOSE.Validator.h"
#include "SkinEngine/Controls/PYX.Controls.Buttons.h"
#include "SkinEngine/Controls/PYX.Controls.Displays.SignalVisuals.h"
#include "SkinEngine/Controls/PYX.Controls.TabControl.h"
#include "SkinEngine/Controls/PYX.Controls.Text.h"
#include "SkinEngine/Runtime/PYX.Graphics.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Scene.h"
#include "platform/ole/GlobalMemory.h"
#include "platform/vcl/Forms.h"
#include "tests/NUX/UI/UITestSupport.h"
#include "tests/SkinEditor/SkinOwnerRuntime.h"

namespace {


// The scene Main (owned by the running skin) with the container Body, in
// which the buttons A at (10, 20) and B at (50, 60) lie.
class ORVOSECopyPasteTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXObjectLinksUnit, &NUXUtilsClipboardUnit, &PYXGraphicsUnit, &PYXBindingUnit,
                    &PYXLayoutUnit, &PYXControlsUnit, &PYXLayoutContainerUnit, &PYXSceneUnit, &PYXSkinsUnit, &PYXControlsTextUnit,
                    &PYXControlsDisplaysSignalVisualsUnit, &PYXControlsTabControlUnit});
        Runtime = std::make_unique<TSkinOwnerRuntime>();
        // The scene is owned by the runtime's owner and the buttons by the scene, so the runtime
        // has to be created first.
        Main = New<TPYXScene>(Runtime->FOwner, 0);
        Main->SetName(u"Main");
        Main->SetBoundsRect({0, 0, 300, 200});
        Body = New<TPYXLayoutContainer>(nullptr);
        Body->SetName(u"Body");
        Body->SetAlignment(laClient);
        Body->SetParent(Main->Layout());
        A = Button(u"A", {10, 20});
        B = Button(u"B", {50, 60});
        Main->Layout()->Resize({0, 0, 300, 200});
        // This switch is static and the clone test turns it off, so it is set again before each
        // test.
        TORVOSECloneHelper::OffsetClonnedElements = true;
    }
    void TearDown() override
    {
        // Ends the running skin together with the scene it owns, before the base class takes down
        // the rest. The fixture's raw pointers must not be used after this.
        Runtime.reset();
        TNUXUITest::TearDown();
    }
    TPYXButton* Button(const UnicodeString& AName, TPoint AAt)
    {
        auto* button = New<TPYXButton>(Main);
        button->SetName(AName);
        button->SetParent(Body);
        // Anchored left and top, the button takes its position from the left and top margins, and
        // the zero margins on the other two sides leave its size at 30 by 20.
        button->PlaceInfo()->SetAnchors({akLeft, akTop});
        button->PlaceInfo()->Margins()->SetValue({AAt.X, AAt.Y, 0, 0});
        button->PlaceInfo()->Size()->SetValue({30, 20});
        return button;
    }
    static std::string Bytes(TMemoryStream* AStream)
    {
        // Passes the length explicitly, because the payload contains zero bytes.
        return {static_cast<const char*>(AStream->Memory()), size_t(AStream->Size())};
    }
    static void PutOnClipboard(const std::string& ABytes)
    {
        // In a helper an ASSERT returns from the helper alone, so a failure here is recorded but
        // the calling test goes on.
        ASSERT_EQ(ClipboardSetHGlobal(Word(TORVOSEClipboardHelper::Format()),
                                      GlobalAllocFromData(ABytes.data(), ABytes.size())),
                  0);
    }

    std::unique_ptr<TSkinOwnerRuntime> Runtime;
    TPYXScene* Main = nullptr;
    TPYXLayoutContainer* Body = nullptr;
    TPYXButton* A = nullptr;
    TPYXButton* B = nullptr;
};

TEST_F(ORVOSECopyPasteTest, PastedPropertiesKeepTheTargetsNameAndPlace)
{
    A->SetHint(u"Plays");
    ASSERT_TRUE(TORVOSEClipboardHelper::Copy(A, cmProperties));
    // Starts with the other mode, so the check below proves that CanPaste has written the value.
    TORVOSEClipboardMode mode = cmStructure;
    ASSERT_TRUE(TORVOSEClipboardHelper::CanPaste(B, mode));
    EXPECT_EQ(mode, cmProperties);
    EXPECT_FALSE(TORVOSEClipboardHelper::CanPaste(nullptr, mode));

    EXPECT_TRUE(TORVOSEClipboardHelper::Paste(B));
    EXPECT_EQ(B->Hint(), u"Plays");
    // The name and place of A are not carried over with its properties: B keeps its own name and
    // its margins of (50, 60).
    EXPECT_EQ(B->Name(), u"B");
    EXPECT_EQ(B->PlaceInfo()->Margins()->Value(), (TRect{50, 60, 0, 0}));
    EXPECT_FALSE(ClipboardOperationActive);

    // The data: the mode, then a file list holding the schema.
    std::unique_ptr<TMemoryStream> data = TORVOSEClipboardHelper::BuildData(A, cmProperties, true);
    const std::string bytes = Bytes(data.get());
    // A first byte of 0 stands for cmProperties.
    EXPECT_EQ(bytes[0], 0);
    // The name "Clipboard.xml.xml" in UTF-16 takes 17 * 2 = 34 bytes. The length has to be given,
    // as a string built from the bare pointer would end at the first zero byte.
    EXPECT_NE(bytes.find(std::string("C\0l\0i\0p\0b\0o\0a\0r\0d\0.\0x\0m\0l\0.\0x\0m\0l\0", 34)), std::string::npos);
    EXPECT_EQ(bytes.find("\"PlaceInfo\""), std::string::npos);
}

TEST_F(ORVOSECopyPasteTest, PastedFormStructureBringsNameAndLayout)
{
    // Created without an owner, so the test frees it itself.
    auto* other = New<TPYXScene>(nullptr, 0);
    other->SetName(u"Other");
    std::unique_ptr<TMemoryStream> data = TORVOSEClipboardHelper::BuildData(Main, cmStructure, true);
    // Rewinds the stream so that reading starts at the mode byte.
    data->SetPosition(0);
    Runtime->Renew(); // the copied names are free again
    EXPECT_TRUE(TORVOSEClipboardHelper::ApplyData(other, data.get()));
    EXPECT_EQ(other->Name(), u"Main");
    // Stops the test unless the one child is there, since it is fetched by index next.
    ASSERT_EQ(other->Layout()->Count(), 1);
    EXPECT_EQ(other->Layout()->GetItem(0)->Name(), u"Body");
    Free(other);
}

TEST_F(ORVOSECopyPasteTest, ObjectsThatCannotStoreThemselvesAreRefused)
{
    // A payload of the single byte 1 means cmStructure. It is enough for CanPaste and serves as a
    // marker to show whether the failed Copy touched the clipboard.
    PutOnClipboard(std::string("\x01", 1));
    auto* plain = New<TComponent>(nullptr);
    try {
        TORVOSEClipboardHelper::Copy(plain, cmStructure);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), SORVOSEObjectDoesNotSupportStoring);
    }
    TORVOSEClipboardMode mode = cmProperties;
    // Copy raises before it replaces the clipboard's contents, so the marker can still be read.
    EXPECT_TRUE(TORVOSEClipboardHelper::CanPaste(A, mode)) << "the clipboard kept its data";
    EXPECT_EQ(mode, cmStructure);
    EXPECT_FALSE(ClipboardOperationActive);
    Free(plain);
}

// Every cut of a valid payload, and forged counts and sizes, end in "Stream
// Read Error" (or in nothing applied) before the target changes; the
// validator pass is closed.
// Closes the validator's report on links to the player's providers, which
// the palette's controls have and this skin lacks.
struct TPasteReportCloser : TObject {
    void Idle(TObject*, bool& ADone)
    {
        // Reports that the idle work is finished. Setting a modal result on a form in the modal
        // state makes its ShowModal loop end, so the test does not hang on a report nobody
        // answers.
        ADone = true;
        for (Integer i = 0; i < Screen->FormCount(); ++i)
            if (Screen->Forms(i)->FormState().Contains(fsModal))
                Screen->Forms(i)->SetModalResult(mrOk);
    }
};

// Each of the palette's kinds onto each, and onto the container: a paste is
// offered only where it applies, and one that fails half-way is undone.
TEST_F(ORVOSECopyPasteTest, APasteIsOfferedWhereItAppliesAndAppliesWholeOrNotAtAll)
{
    TPasteReportCloser closer;
    Application->SetOnIdle(TIdleEvent(&closer, &TPasteReportCloser::Idle));
    // The container and one control of each palette kind act both as sources and as targets. With
    // 25 kinds that makes 26 * 26 = 676 pairs.
    std::vector<TComponent*> objects{Body};
    for (const TORVOSEComponentEntry& entry : ORVOSEComponentEntries())
        objects.push_back(entry.Info->CreateControl(Body, {5, 5}));
    size_t offered = 0, refused = 0;
    for (TComponent* source : objects) {
        ASSERT_TRUE(TORVOSEClipboardHelper::Copy(source, cmProperties));
        for (TComponent* target : objects) {
            const std::string pair = StringToUtf8(source->ClassName() + u" onto " + target->ClassName());
            // Taken anew for each pair, because accepted pastes have already changed some of the
            // targets.
            const std::string before = Bytes(TORVOSEClipboardHelper::BuildData(target, cmProperties, true).get());
            TORVOSEClipboardMode mode = cmStructure;
            if (TORVOSEClipboardHelper::CanPaste(target, mode)) {
                ++offered;
                EXPECT_EQ(mode, cmProperties);
                try {
                    EXPECT_TRUE(TORVOSEClipboardHelper::Paste(target)) << pair;
                } catch (const Exception& E) {
                    ADD_FAILURE() << pair << " was offered and failed: " << StringToUtf8(E.Message());
                }
                continue;
            }
            ++refused;
            // Paste is called in spite of the refusal. It must raise, which shows that CanPaste
            // does not turn down a pair that would work, and the snapshot must match again
            // afterwards.
            EXPECT_THROW(TORVOSEClipboardHelper::Paste(target), Exception) << pair << " was refused but applies";
            EXPECT_TRUE(Bytes(TORVOSEClipboardHelper::BuildData(target, cmProperties, true).get()) == before)
                << pair << " changed the target";
            EXPECT_FALSE(ClipboardOperationActive);
        }
    }
    // The event points at the local closer, so it is removed before the closer goes out of scope.
    Application->SetOnIdle({});
    // Every object accepts at least its own kind, which gives one accepted pair per object.
    EXPECT_GE(offered, objects.size()) << "each kind onto its own";
    EXPECT_GT(refused, 0u) << "a button onto the container";
}

TEST_F(ORVOSECopyPasteTest, DamagedDataChangeNothing)
{
    A->SetHint(u"Plays");
    std::unique_ptr<TMemoryStream> data = TORVOSEClipboardHelper::BuildData(A, cmProperties, true);
    const std::string valid = Bytes(data.get());
    // Returns a copy of the valid payload with four bytes overwritten at AAt. memcpy is needed
    // because offsets such as 1 are not aligned for a 32-bit value.
    auto forged = [&](size_t AAt, uint32_t AValue) {
        std::string bytes = valid;
        std::memcpy(bytes.data() + AAt, &AValue, 4);
        return bytes;
    };
    // The file count follows the mode byte, at offset 1. It is forged to the largest signed value
    // and to -1.
    std::vector<std::string> cases{forged(1, 0x7FFFFFFF), forged(1, 0xFFFFFFFF)};
    // Cuts at about forty places, or at every byte of a short payload. With 2000 bytes the step is
    // 50 and the cuts are 1, 51 and so on up to 1951; the full length is never among them.
    for (size_t size = 1; size < valid.size(); size += std::max<size_t>(1, valid.size() / 40))
        cases.push_back(valid.substr(0, size));
    // The first file's size: after the count, the name's length and the name.
    Word nameLength = 0;
    // The name's length is a 16-bit count at offset 5, after the mode byte and the four bytes of
    // the count. It counts characters of two bytes, so a name of 17 puts the file size at 7 + 34 =
    // 41.
    std::memcpy(&nameLength, valid.data() + 5, 2);
    cases.push_back(forged(7 + nameLength * 2u, 0x7FFFFFF0));
    for (const std::string& bytes : cases) {
        PutOnClipboard(bytes);
        try {
            // A negative file count reads as no files: no document, nothing applied.
            EXPECT_FALSE(TORVOSEClipboardHelper::Paste(B)) << bytes.size() << " bytes were pasted";
            // Only a payload of full length may end quietly with false. A cut one has to raise the
            // read error instead.
            EXPECT_EQ(bytes.size(), valid.size());
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), u"Stream Read Error") << bytes.size();
        }
        // The payload carries the hint "Plays", so an empty hint shows that nothing reached B.
        EXPECT_EQ(B->Hint(), u"") << bytes.size();
        EXPECT_FALSE(ClipboardOperationActive);
        TORVOSEValidator::Loading(); // raises while a pass is left open
        TORVOSEValidator::Loaded();
    }
    // Everything after the mode byte is intact here, so the error can come only from the mode 7.
    PutOnClipboard(std::string("\x07", 1) + valid.substr(1));
    EXPECT_THROW(TORVOSEClipboardHelper::Paste(B), EReadError) << "an unknown mode";
}

TEST_F(ORVOSECopyPasteTest, AForeignDocumentIsNotApplied)
{
    TPYXSkinResources resources;
    TNUXXMLDocument document;
    // The payload is well formed and uses the schema name the editor looks for, but its root is
    // "skin". Paste answers that with false and not with an exception.
    document.Add("skin")->Add("properties");
    resources.SaveSchema(u"Clipboard.xml", &document, u".xml");
    TMemoryStream data;
    const Byte mode = 0;
    data.WriteBuffer(&mode, 1);
    resources.Files()->SaveToStream(&data);
    PutOnClipboard(Bytes(&data));
    EXPECT_FALSE(TORVOSEClipboardHelper::Paste(B));
    EXPECT_EQ(B->Name(), u"B");
}

TEST_F(ORVOSECopyPasteTest, ClonesLandNextToTheirSource)
{
    MakeHost(100, 100);
    auto* palette = New<TORVOSEComponentBar>(Host);
    // Cloning goes through the palette entry of the control's class, so an empty palette can't
    // clone even a plain button.
    EXPECT_FALSE(TORVOSECloneHelper::CanClone(palette, A)) << "not in the palette";
    palette->AddComponent(TORVOSEComponentButtonInfo::Class(), 0);
    A->SetHint(u"Plays");
    struct {
        bool Offset;
        TPoint At;
    } cases[] = {{true, {18, 28}}, {false, {10, 20}}};
    for (const auto& c : cases) {
        TORVOSECloneHelper::OffsetClonnedElements = c.Offset;
        TPYXControl* clone = TORVOSECloneHelper::Clone(palette, A);
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(clone->ClassType(), A->ClassType());
        EXPECT_EQ(clone->Parent(), Body);
        // The clone comes directly above its source in the z-order, not on top of all its
        // siblings.
        EXPECT_EQ(clone->ZOrder(), A->ZOrder() + 1);
        EXPECT_EQ(clone->PlaceInfo()->Margins()->Left(), c.At.X);
        EXPECT_EQ(clone->PlaceInfo()->Margins()->Top(), c.At.Y);
        EXPECT_EQ(clone->PlaceInfo()->Anchors(), (TAnchors{akLeft, akTop}));
        EXPECT_EQ(clone->PlaceInfo()->Size()->Value(), (TSize{30, 20}));
        EXPECT_EQ(clone->Hint(), u"Plays");
        // The clone gets a name of its own, neither the source's nor an empty one.
        EXPECT_NE(clone->Name(), u"A");
        EXPECT_NE(clone->Name(), u"");
        // Freed in each round, so the second case starts from the same siblings as the first.
        Free(clone);
    }
    // The palette holds just the button's class here, so the container is refused.
    EXPECT_FALSE(TORVOSECloneHelper::CanClone(palette, Body));
}

TEST_F(ORVOSECopyPasteTest, WhatMayBeDeleted)
{
    EXPECT_TRUE(TORVOSEDeletionHelper::CanDelete(A));
    EXPECT_TRUE(TORVOSEDeletionHelper::CanDelete(Body));
    // The scene's own layout is refused although the container and the button inside it may go.
    // The scene itself and null are refused as well, so callers can ask with nothing selected.
    EXPECT_FALSE(TORVOSEDeletionHelper::CanDelete(Main->Layout()));
    EXPECT_FALSE(TORVOSEDeletionHelper::CanDelete(Main));
    EXPECT_FALSE(TORVOSEDeletionHelper::CanDelete(nullptr));
}

} // namespace
