#pragma once

// Study indexes, default periods and the ranges the settings pages allow.

#include <array>
#include <cstddef>

namespace halv::chart {

inline constexpr int kStudyTypes = 10;
enum StudyIndex { kRsiStudy, kMomentumStudy, kRocStudy, kObvStudy, kMacdStudy,
                  kStochasticsStudy, kVolumeStudy, kMoneyFlowStudy, kMfiStudy, kAdxStudy };

// Entries of the study period list, one per study index.
inline constexpr std::array<int, kStudyTypes> kDefaultStudyPeriods{21, 20, 20, 9, 18, 5, 10, 14, 14, 14};
inline constexpr int kMinStudyPeriod = 1;
inline constexpr int kMaxStudyPeriod = 999;
inline constexpr int kMaxVolumePeriod = 32767; // Volume's 1 means all data
inline constexpr int kDefaultMacdShort = 8;
inline constexpr int kDefaultMacdLong = 17;
inline constexpr double kDefaultStudyHole = -1e30;

// A stored period outside what the settings pages allow reads as the default.
constexpr int StudyPeriodOrDefault(int study, int period)
{
    const int max = study == kVolumeStudy ? kMaxVolumePeriod : kMaxStudyPeriod;
    return period < kMinStudyPeriod || period > max ? kDefaultStudyPeriods[size_t(study)] : period;
}

} // namespace halv::chart
