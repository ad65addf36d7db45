#include "listening/listening_test_window.h"

namespace torvaki {

const WindowLayout kHiraganaSentenceTestLayout{.id = WindowId::HiraganaSentenceTest,
    .caption = "平假名听力自测", .left = 50, .top = 50, .width = 430, .height = 404,
    .background = {244, 250, 255}};
const WindowLayout kKatakanaSentenceTestLayout{.id = WindowId::KatakanaSentenceTest,
    .caption = "片假名听力自测", .left = 50, .top = 50, .width = 430, .height = 404,
    .background = {244, 250, 255}};
const WindowLayout kHiraganaWordTestLayout{.id = WindowId::HiraganaWordTest,
    .caption = "平假名听力自测", .left = 50, .top = 50, .width = 206, .height = 469,
    .background = {244, 250, 255}};
const WindowLayout kKatakanaWordTestLayout{.id = WindowId::KatakanaWordTest,
    .caption = "片假名听力自测", .left = 50, .top = 50, .width = 206, .height = 469,
    .background = {244, 250, 255}};

}  // namespace torvaki
