// Expanding a folder of 5,000 sub-folders in the shell folder tree, beside
// the plain work it stands on: readdir, stat and an ICU collation-key sort of
// the same names.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unicode/ucol.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Base/NUX.Utils.Shell.h"
#include "NUX/Controls/NUX.UI.ShellTreeView.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "platform/os/Locale.h"
#include "platform/vcl/Forms.h"
#include "platform/win/headless/HeadlessBackend.h"

namespace fs = std::filesystem;

namespace {

constexpr int FolderCount = 5000;

// A scratch home with one folder of FolderCount sub-folders, made once.
const std::string& BigFolder()
{
    static const std::string folder = [] {
        std::string root = (fs::temp_directory_path() / "orvo-bench-shelltree-XXXXXX").string();
        if (!mkdtemp(root.data()))
            std::abort();
        // HOME is overwritten for the whole process, so that the scratch folder becomes the home.
        // It has to happen before the units start and the tree is built, which is why SharedTree
        // calls BigFolder first.
        setenv("HOME", root.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        const std::string big = root + "/big";
        // 7919 shares no factor with 5000, so the remainders hit each number from 0 to 4999 once,
        // in a scattered order: 0, 2919, 838, 3757. The folders are thus not created in sorted
        // order. The first pass also creates the parent folder.
        for (int i = 0; i < FolderCount; ++i)
            fs::create_directories(big + "/Skin " + std::to_string(i * 7919 % FolderCount));
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(fs::path(BigFolder()).parent_path(), ignored);
        });
        return big;
    }();
    return folder;
}

TNUXShellTreeView* SharedTree()
{
    static TNUXShellTreeView* tree = [] {
        // Called for its side effects only: it makes the folders and sets HOME.
        BigFolder();
        // Unlike HOME, a backend already set in the environment is kept.
        setenv("ORVO_BACKEND", "headless", 0);
        StartUnits({&HeadlessUnit, &FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit,
                    &NUXClassesTimerUnit, &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXUIResourcesUnit,
                    &NUXUIAnimationUnit, &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &NUXUtilsShellUnit});
        SetUserLocale(u"en-US");
        TForm* host = New<TForm>(nullptr, 0);
        host->SetBounds(0, 0, 400, 300);
        auto* result = New<TNUXShellTreeView>(host);
        result->SetParent(host);
        result->SetBounds(0, 0, 400, 300);
        return result;
    }();
    return tree;
}

void BM_ShellTreeExpand(benchmark::State& state)
{
    TNUXShellTreeView* tree = SharedTree();
    tree->SetSelectedPath(Utf8ToString(BigFolder()));
    TNUXTreeListNode* node = tree->FocusedNode();
    // Confirms that the selection really reached the big folder. Otherwise the loop would have no
    // node, or would time the filling of some other one.
    if (!node || node->Caption() != u"big") {
        state.SkipWithError("the folder is not in the tree");
        return;
    }
    for (auto _ : state) {
        // Dropping the children makes every iteration fill the node from empty; the removal is
        // part of the measured time. The flag is set again before ChildrenNeeded, so that the
        // empty node counts as one that has children to load.
        node->DeleteChildren();
        node->SetHasChildren(true);
        node->ChildrenNeeded();
        benchmark::DoNotOptimize(node->ChildrenCount());
    }
    state.SetItemsProcessed(state.iterations() * FolderCount);
}

// The reference: every entry read and stat-ed, names sorted by collation keys.
void BM_ReaddirStatCollationSort(benchmark::State& state)
{
    // Also creates the folders if this benchmark is run alone through a filter.
    const std::string& folder = BigFolder();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCollator, decltype(&ucol_close)> collator(ucol_open("en_US", &status), ucol_close);
    // At secondary strength accents still count, but upper and lower case compare as equal.
    ucol_setStrength(collator.get(), UCOL_SECONDARY);
    for (auto _ : state) {
        std::vector<std::pair<std::string, std::u16string>> entries;
        DIR* dir = opendir(folder.c_str());
        while (dirent* e = readdir(dir)) {
            // Leaves out "." and ".." along with any hidden entry.
            if (e->d_name[0] == '.')
                continue;
            struct stat st;
            // Only folders are kept; an entry that can no longer be read by stat is passed over as
            // well.
            if (stat((folder + "/" + e->d_name).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                continue;
            const UnicodeString name = Utf8ToString(e->d_name);
            std::string key(64, '\0');
            // Captures key by reference, so a second call sees the enlarged buffer and its new
            // size.
            auto makeKey = [&] {
                return size_t(ucol_getSortKey(collator.get(), name.data(), Integer(name.size()),
                                              reinterpret_cast<uint8_t*>(key.data()), Integer(key.size())));
            };
            // ICU returns the full key length even if the buffer is too small. A key of 90 bytes
            // does not fit into 64, so the buffer grows to 90 and the key is made again; a key of
            // 20 bytes is cut to 20, so that no padding takes part in the comparison.
            if (const size_t length = makeKey(); length > key.size()) {
                key.resize(length);
                makeKey();
            } else
                key.resize(length);
            entries.emplace_back(std::move(key), name);
        }
        closedir(dir);
        // Pairs compare by key first and by name only if the keys are equal. std::string compares
        // its bytes as unsigned, which is the order ICU sort keys are made for.
        std::sort(entries.begin(), entries.end());
        benchmark::DoNotOptimize(entries.data());
    }
    // The same item count as in BM_ShellTreeExpand, so the two rates can be compared directly.
    state.SetItemsProcessed(state.iterations() * FolderCount);
}

} // namespace

BENCHMARK(BM_ShellTreeExpand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaddirStatCollationSort)->Unit(benchmark::kMillisecond);
