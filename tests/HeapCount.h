// Heap bytes a piece of code takes, from the sanitizers' allocation hooks
// (the tests are built with them): the most held at once and the total
// allocated. Counts are deterministic, so a test can bound them.
#pragma once

#include <atomic>
#include <cstddef>

// Weak, so that a build without the sanitizers links; Available() is then false.
extern "C" {
__attribute__((weak)) int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                                    void (*onFree)(const volatile void*));
__attribute__((weak)) size_t __sanitizer_get_allocated_size(const volatile void* block);
}

namespace brevan::test {

// Counts from Start to Stop; the peak is beyond what was held at Start.
class THeapCount {
public:
    static bool Available() { return __sanitizer_install_malloc_and_free_hooks && __sanitizer_get_allocated_size; }
    static void Start() {
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
        (void)installed;
        current_ = 0;
        peak_ = 0;
        total_ = 0;
        counting_ = true;
    }
    static void Stop() { counting_ = false; }
    static long long Peak() { return peak_; }
    static long long Total() { return total_; }

private:
    static void OnMalloc(const volatile void*, size_t size) {
        if (!counting_) return;
        total_ += static_cast<long long>(size);
        const long long now = current_ += static_cast<long long>(size);
        for (long long peak = peak_; now > peak && !peak_.compare_exchange_weak(peak, now);) {
        }
    }
    static void OnFree(const volatile void* block) {
        if (counting_) current_ -= static_cast<long long>(__sanitizer_get_allocated_size(block));
    }

    static inline std::atomic<bool> counting_{false};
    static inline std::atomic<long long> current_{0}, peak_{0}, total_{0};
};

}  // namespace brevan::test
