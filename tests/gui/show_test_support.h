// Shows made by hand for the show window's tests, and a reader that hands
// them out by path.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <condition_variable>
#include <string>
#include <utility>

#include "gui/channel_grid.h"
#include "gui/show_loading.h"

namespace ustconv::testing {

inline show::Level Percent(unsigned value) { return {static_cast<std::uint16_t>(value), false}; }

// The grid's cell of a channel, from 1: the channels run along rows of ten.
inline QModelIndex CellOfChannel(const ChannelGridModel& grid, unsigned channel) {
  const int at = static_cast<int>(channel) - 1;
  return grid.index(at / ChannelGridModel::kChannelsPerRow, at % ChannelGridModel::kChannelsPerRow);
}

// Two cue lists: list 1 with cues 1.0, 2.0 (a part fading channels 3 and 4)
// and 10.5; list 2 with cue 1.0.
inline show::Show SmallShow() {
  show::Show show;
  show.family = "Quill";
  show.from_show_file = true;
  show.console = "QUILL";
  show.show_number = 21;
  show.channels = 24;
  show.dimmers = 24;
  for (unsigned channel = 1; channel <= 24; ++channel) show.patch.push_back({channel, channel, Percent(100)});
  show.patch.push_back({0, 25, Percent(100)});
  show.devices.push_back({32, {{1, 1}, {5, 5}, {18, 9}, {19, 10}}});
  show.spot_patch.push_back({1, 32, 1, 1});
  show.play_text = "THE TEMPEST";

  show::CueList first;
  first.number = 1;
  show::Cue cue;
  cue.number = "1.0";
  cue.label = "House to half";
  cue.up = {30, 0};
  cue.down = {50, 0};
  cue.channels = {{1, Percent(50)}, {2, Percent(50)}, {12, Percent(100)}};
  first.cues.push_back(cue);

  cue = {};
  cue.number = "2.0";
  cue.label = "Storm";
  cue.up = {40, 15};
  cue.down = {905, 0};
  cue.extra_delay = 650;
  cue.channels = {{3, Percent(80)}, {4, Percent(0)}, {5, Percent(60)}};
  cue.scrollers = {{1, Percent(25)}};
  show::SpotValues spot;
  spot.spot = 1;
  spot.attributes = {{5, Percent(39)}, {9, Percent(100)}};
  spot.palettes = {3, 2, 0};
  cue.spots.push_back(spot);
  show::Part part;
  part.number = 2;
  part.timing = {125, 0};
  part.channels = {3, 4};
  part.scrollers = {1};
  part.spot_values = {{1, 9}};
  cue.parts.push_back(part);
  first.cues.push_back(cue);

  cue = {};
  cue.number = "10.5";
  cue.up = {100, 0};
  cue.link = "1.0";
  cue.loop_cue = "1.0";
  cue.loop_count = 3;
  first.cues.push_back(cue);
  show.cue_lists.push_back(first);

  show::CueList second;
  second.number = 2;
  cue = {};
  cue.number = "1.0";
  cue.label = "Chase";
  cue.up = {5, 0};
  cue.channels = {{20, Percent(100)}};
  second.cues.push_back(cue);
  show.cue_lists.push_back(second);
  return show;
}

// A show of `cues` cues in one list, each setting a few channels.
inline show::Show BigShow(unsigned cues) {
  show::Show show;
  show.family = "R8";
  show.channels = 512;
  show::CueList list;
  list.cues.reserve(cues);
  for (unsigned number = 1; number <= cues; ++number) {
    show::Cue cue;
    cue.number = std::to_string(number) + ".0";
    cue.label = "Cue " + std::to_string(number);
    cue.up = {number % 600, 0};
    for (unsigned channel = 1; channel <= 8; ++channel) {
      cue.channels.push_back({(number + channel * 37) % 512 + 1, Percent((number * channel) % 101)});
    }
    std::sort(cue.channels.begin(), cue.channels.end(),
              [](const show::NumberedLevel& a, const show::NumberedLevel& b) { return a.number < b.number; });
    list.cues.push_back(std::move(cue));
  }
  show.cue_lists.push_back(std::move(list));
  return show;
}

// Hands out the shows it was given by the path they were given for.
inline ShowLoader ReaderOf(std::map<std::string, show::Show> shows) {
  auto held = std::make_shared<std::map<std::string, show::Show>>(std::move(shows));
  return [held](const std::string& path) {
    LoadedShow reading;
    reading.path = path;
    for (const auto& [name, show] : *held) {
      if (path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0) {
        reading.show = show;
      }
    }
    if (!reading.show) reading.error = path + ": no such show";
    return reading;
  };
}

// A reader held at its start until Release(): the window's reading thread
// waits there, so the test can act while the reading runs.
class Gate {
 public:
  ShowLoader Hold(ShowLoader inner) {
    return [this, inner = std::move(inner)](const std::string& path) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        entered_ = true;
        opened_.wait(lock, [this] { return open_; });
      }
      return inner(path);
    };
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    opened_.notify_all();
  }
  bool entered() {
    std::lock_guard<std::mutex> lock(mutex_);
    return entered_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
  bool entered_ = false;
};

}  // namespace ustconv::testing
