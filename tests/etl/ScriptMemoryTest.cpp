// What holding a script costs: the definition is read and kept as one text,
// so however many lines a script has, loading and checking it takes a few
// copies of its size, never a string per line.
#include "etl/ScriptFile.h"
#include "etl/ScriptSections.h"
#include "etl/UExportScript.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>

// The sanitizers' allocation hooks (the tests are built with them); weak, so
// that a build without them links and skips.
extern "C" {
__attribute__((weak)) int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                                    void (*onFree)(const volatile void*));
__attribute__((weak)) size_t __sanitizer_get_allocated_size(const volatile void* block);
}

namespace brevan {
namespace {

using test::TempDir;

// The most heap bytes held at once, counted from Start, beyond what was held then.
class THeapPeak {
public:
    static bool Available() { return __sanitizer_install_malloc_and_free_hooks && __sanitizer_get_allocated_size; }
    static void Start() {
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
        ASSERT_TRUE(installed);
        current_ = 0;
        peak_ = 0;
        counting_ = true;
    }
    static long long Stop() {
        counting_ = false;
        return peak_;
    }

private:
    static void OnMalloc(const volatile void*, size_t size) {
        if (!counting_) return;
        const long long now = current_ += static_cast<long long>(size);
        for (long long peak = peak_; now > peak && !peak_.compare_exchange_weak(peak, now);) {
        }
    }
    static void OnFree(const volatile void* block) {
        if (counting_) current_ -= static_cast<long long>(__sanitizer_get_allocated_size(block));
    }

    static inline std::atomic<bool> counting_{false};
    static inline std::atomic<long long> current_{0}, peak_{0};
};

TEST(ScriptMemory, BlankLinesCostAFewCopiesOfTheText) {
    if (!THeapPeak::Available()) GTEST_SKIP() << "needs the sanitizers' allocation hooks";
    TempDir dir;
    const std::string file = dir.Write("blank.etl",
                                       "<CONFIG>\n<OUTPUTYPE>csv</OUTPUTYPE>\n<VENDAS>[d0:]</VENDAS>\n</CONFIG>\n"
                                       "<DATASET>\n<NAME>VENDAS</NAME>\n<SQL>select 1</SQL>\n</DATASET>\n" +
                                           std::string(200000, '\n'));
    THeapPeak::Start();
    long long peak = 0;
    size_t held = 0;
    {
        TExportScript script;
        script.SetScriptName(file);
        EXPECT_TRUE(UnknownSectionNames(script.DefinitionText()).empty());
        EXPECT_EQ(DataSetNames(script.DefinitionText()), std::vector<std::string>{"VENDAS"});
        EXPECT_EQ(ReadScriptRunConfig(script.DefinitionText(), {}, nullptr).ExportType, "csv");
        held = script.DefinitionText().size();
        peak = THeapPeak::Stop();
    }
    EXPECT_EQ(held, 400000u + 138u);
    EXPECT_LE(peak, static_cast<long long>(4 * held)) << "peak heap bytes for a text of " << held;
}

}  // namespace
}  // namespace brevan
