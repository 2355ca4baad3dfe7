// The benchmarks of bench/*.cpp share one main.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
