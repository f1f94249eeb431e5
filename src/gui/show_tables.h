// The show-wide data and a cue's other values as item models for the show
// window's tables and trees: patch, scroller and spot patch, devices,
// libraries, and a cue's scrollers, spots and parts.
#pragma once

#include <QStandardItemModel>

#include "gui/show_model.h"

namespace ustconv {

// Channel, dimmer, level: one row per patch entry, in the order of the text.
void FillPatch(QStandardItemModel& model, const show::Show& show);
// Scroller, dimmer, level; then the scrollers a channel carries.
void FillScrollerPatch(QStandardItemModel& model, const show::Show& show);
// Spot, device, dimmer, line, XY setting.
void FillSpotPatch(QStandardItemModel& model, const show::Show& show);
// One branch per device: its attribute slots and the parameter each shows.
void FillDevices(QStandardItemModel& model, const show::Show& show);
// One branch per library entry: its spots and their values.
void FillLibraries(QStandardItemModel& model, const show::Show& show);

// A cue's scrollers with their levels and parts.
void FillCueScrollers(QStandardItemModel& model, const show::Cue* cue);
// A cue's spots: one branch per spot with its device, then each attribute by
// its parameter number and slot, its value and part; the palette references.
void FillCueSpots(QStandardItemModel& model, const show::Cue* cue, const show::Show& show);
// A cue's parts: number, time, delay and what fades in each.
void FillCueParts(QStandardItemModel& model, const show::Cue* cue);

}  // namespace ustconv
