#pragma once
// The health window's title and its controls' ids, which the tests drive
// it by.
namespace win32::health_ids {

inline constexpr wchar_t kTitle[] = L"Doze-Dodur receiver health";
inline constexpr wchar_t kClass[] = L"DozeDodurHealth";

inline constexpr int kState = 201;
inline constexpr int kListeningTime = 202;
inline constexpr int kAntennaHeight = 203;
inline constexpr int kStart = 204;
inline constexpr int kStop = 205;
inline constexpr int kCandidates = 206;
inline constexpr int kListen = 207;
inline constexpr int kReport = 208;
inline constexpr int kPictures = 209;
inline constexpr int kCopyReport = 210;
inline constexpr int kSave = 211;
inline constexpr int kClose = 212;

}  // namespace win32::health_ids
