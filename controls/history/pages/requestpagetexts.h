#pragma once

// Texts and defaults of the request settings that the pages built on
// GeneralPageModel share, spelled once.

namespace halv::history {

inline constexpr const char* kInvalidSettingCaption = "Invalid Setting";
inline constexpr const char* kDatapointsRangeText =
    "Datapoints outside of range (0 - 2,000,000).  Defaulting to 1000.";
inline constexpr const char* kUnknownRequestTypeText =
    "Unknown request type Selected.\r\nDefaulting to datapoints request.";
inline constexpr const char* kInvalidDataTypeText = "Invalid Data Type Selection!";
inline constexpr const char* kSessionStart = "093000";
inline constexpr const char* kSessionStop = "160000";

} // namespace halv::history
