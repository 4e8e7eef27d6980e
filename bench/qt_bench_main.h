#pragma once
// The main of a benchmark program whose cases need widgets: a QApplication on the offscreen
// platform around Google Benchmark's own run.

#include <QApplication>
#include <benchmark/benchmark.h>

inline int run_benchmarks_with_widgets(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
