/*
 * Fills item models for the show window's tables and trees from the show model. Each fill function
 * starts by resetting its model with the column headings and then appends rows of read-only cells,
 * so it can be called again for another show or cue. The cue functions accept a null cue and then
 * leave a table with headings and no rows. In the trees, child rows hang on the first cell of
 * their parent's row. Nothing here keeps state: each call looks up parts, devices and slots
 * afresh.
 */
#include "gui/show_tables.h"

#include <QStringList>
#include <algorithm>
#include <initializer_list>

#include "gui/show_texts.h"

// The device's attribute slots are its member `slots`, which Qt's keyword
// macro would rewrite; this file uses no Qt keywords.
#undef slots

namespace ustconv {

namespace {

// The items are allocated here without an owner; the model or the parent item that the row is
// appended to takes them over. A row that is never appended would leak.
QList<QStandardItem*> Row(std::initializer_list<QString> cells) {
  QList<QStandardItem*> row;
  for (const QString& cell : cells) {
    auto* item = new QStandardItem(cell);
    item->setEditable(false);
    row.append(item);
  }
  return row;
}

void Reset(QStandardItemModel& model, std::initializer_list<const char*> headers) {
  // clear() drops the headings together with the rows, so the labels must be set after it.
  model.clear();
  QStringList labels;
  for (const char* header : headers) labels.append(QString::fromLatin1(header));
  model.setHorizontalHeaderLabels(labels);
}

QString Number(unsigned number) { return QString::number(number); }

QString Numbers(const std::vector<unsigned>& numbers) {
  QStringList list;
  for (unsigned number : numbers) list.append(Number(number));
  return list.join(QStringLiteral(" "));
}

// Goes from the spot to its patch entry and from there to the device of that type. If an entry
// names a device the show does not describe, the search goes on with later entries for the same
// spot; null means that none matched.
const show::Device* DeviceOfSpot(const show::Show& show, unsigned spot) {
  for (const show::SpotPatchEntry& entry : show.spot_patch) {
    if (entry.spot != spot) continue;
    for (const show::Device& device : show.devices) {
      if (device.type == entry.device) return &device;
    }
  }
  return nullptr;
}

// The slot of the device that shows a parameter, or empty when none does.
QString SlotOfParameter(const show::Device* device, unsigned parameter) {
  if (device == nullptr) return {};
  QStringList found;
  // A slot pair holds the slot number first and the parameter second. A parameter can sit on
  // several slots, and they are all listed: slots 3 and 7 give "3, 7".
  for (const show::NumberPair& slot : device->slots) {
    if (slot.second == parameter) found.append(Number(slot.first));
  }
  return found.join(QStringLiteral(", "));
}

// Returns the number of the first part that holds this attribute of the spot, or 0 when no part
// does, which the caller shows as an empty cell. The binary search needs each part's spot values
// in sorted order.
unsigned PartOfSpotValue(const show::Cue& cue, unsigned spot, unsigned attribute) {
  for (const show::Part& part : cue.parts) {
    if (std::binary_search(part.spot_values.begin(), part.spot_values.end(), show::SpotAttribute{spot, attribute})) {
      return part.number;
    }
  }
  return 0;
}

QString LibraryKindText(show::LibraryKind kind) {
  switch (kind) {
    case show::LibraryKind::kPosition:
      return QStringLiteral("Position");
    case show::LibraryKind::kGobo:
      return QStringLiteral("Gobo");
    case show::LibraryKind::kColour:
      return QStringLiteral("Colour");
  }
  // Reached only by a value outside the enumerators; the switch has no default, so that a compiler
  // can warn when a new kind is not handled.
  return {};
}

// A reference of 0 means no palette of that kind. When all three are 0 the text is empty, and
// FillCueSpots then leaves the palette row out.
QString PaletteText(const show::PaletteReferences& palettes) {
  QStringList references;
  if (palettes.position != 0) references.append(QStringLiteral("position %1").arg(palettes.position));
  if (palettes.gobo != 0) references.append(QStringLiteral("gobo %1").arg(palettes.gobo));
  if (palettes.colour != 0) references.append(QStringLiteral("colour %1").arg(palettes.colour));
  return references.join(QStringLiteral(", "));
}

}  // namespace

void FillPatch(QStandardItemModel& model, const show::Show& show) {
  Reset(model, {"Channel", "Dimmer", "Level"});
  for (const show::PatchEntry& entry : show.patch) {
    // Channel 0 is written as a dash instead of a number.
    model.appendRow(Row({entry.channel == 0 ? QStringLiteral("-") : Number(entry.channel), Number(entry.dimmer),
                         LevelText(entry.level)}));
  }
}

// Two kinds of rows share the four columns: patch entries leave the channel cell empty, and the
// pairs of scroller and channel leave dimmer and level empty. In a scroller patch entry the
// channel member holds the scroller number.
void FillScrollerPatch(QStandardItemModel& model, const show::Show& show) {
  Reset(model, {"Scroller", "Dimmer", "Level", "Channel"});
  for (const show::PatchEntry& entry : show.scroller_patch) {
    model.appendRow(Row({Number(entry.channel), Number(entry.dimmer), LevelText(entry.level), QString()}));
  }
  for (const show::NumberPair& pair : show.scroller_to_channel) {
    model.appendRow(Row({Number(pair.first), QString(), QString(), Number(pair.second)}));
  }
}

void FillSpotPatch(QStandardItemModel& model, const show::Show& show) {
  Reset(model, {"Spot", "Device", "Dimmer", "Line", "XY"});
  for (const show::SpotPatchEntry& entry : show.spot_patch) {
    QString xy;
    for (const show::NumberPair& pair : show.spot_xy) {
      // The loop does not stop at a match, so the last pair for a spot wins; a spot without a pair
      // keeps an empty cell.
      if (pair.first == entry.spot) xy = Number(pair.second);
    }
    model.appendRow(Row({Number(entry.spot), Number(entry.device), Number(entry.dimmer), Number(entry.line), xy}));
  }
}

void FillDevices(QStandardItemModel& model, const show::Show& show) {
  Reset(model, {"Device / slot", "Parameter"});
  for (const show::Device& device : show.devices) {
    // The device type is padded with zeros to three digits: 7 is shown as "Device 007".
    QList<QStandardItem*> branch = Row({QStringLiteral("Device %1").arg(device.type, 3, 10, QLatin1Char('0')),
                                        QStringLiteral("%1 slots").arg(device.slots.size())});
    for (const show::NumberPair& slot : device.slots) {
      branch.first()->appendRow(Row({QStringLiteral("slot %1").arg(slot.first), Number(slot.second)}));
    }
    model.appendRow(branch);
  }
}

// Builds three levels: the library entry, its spots, and the parameters of each spot. The lower
// rows fill the label column with an empty cell, because only the entry itself has a label.
void FillLibraries(QStandardItemModel& model, const show::Show& show) {
  Reset(model, {"Entry / spot / parameter", "Value", "Label"});
  for (const show::LibraryEntry& entry : show.libraries) {
    // The texts are taken byte for byte as Latin-1 and end at the first zero byte, since they are
    // passed as C strings.
    QList<QStandardItem*> branch = Row({LibraryKindText(entry.kind) + QStringLiteral(" ") +
                                            QString::fromLatin1(entry.number.c_str()),
                                        QString(), QString::fromLatin1(entry.label.c_str())});
    for (const show::SpotValues& spot : entry.spots) {
      QList<QStandardItem*> spot_row = Row({QStringLiteral("spot %1").arg(spot.spot), QString(), QString()});
      for (const show::NumberedLevel& attribute : spot.attributes) {
        spot_row.first()->appendRow(
            Row({QStringLiteral("parameter %1").arg(attribute.number), LevelText(attribute.level), QString()}));
      }
      branch.first()->appendRow(spot_row);
    }
    model.appendRow(branch);
  }
}

void FillCueScrollers(QStandardItemModel& model, const show::Cue* cue) {
  Reset(model, {"Scroller", "Level", "Part"});
  if (cue == nullptr) return;
  for (const show::NumberedLevel& scroller : cue->scrollers) {
    unsigned in_part = 0;
    for (const show::Part& part : cue->parts) {
      // The search needs each part's scrollers in sorted order. If several parts held the same
      // scroller, the last one would be shown; 0 stands for none and becomes an empty cell.
      if (std::binary_search(part.scrollers.begin(), part.scrollers.end(), scroller.number)) in_part = part.number;
    }
    model.appendRow(Row({Number(scroller.number), LevelText(scroller.level),
                         in_part == 0 ? QString() : Number(in_part)}));
  }
}

void FillCueSpots(QStandardItemModel& model, const show::Cue* cue, const show::Show& show) {
  Reset(model, {"Spot / parameter", "Value", "Part", "Slot"});
  if (cue == nullptr) return;
  for (const show::SpotValues& spot : cue->spots) {
    // The device is looked up once per spot and reused for the slot cell of each attribute. It can
    // be null, which leaves the device and slot cells empty.
    const show::Device* device = DeviceOfSpot(show, spot.spot);
    QList<QStandardItem*> branch =
        Row({QStringLiteral("spot %1").arg(spot.spot),
             device == nullptr ? QString() : QStringLiteral("device %1").arg(device->type, 3, 10, QLatin1Char('0')),
             QString(), QString()});
    for (const show::NumberedLevel& attribute : spot.attributes) {
      const unsigned part = PartOfSpotValue(*cue, spot.spot, attribute.number);
      branch.first()->appendRow(Row({QStringLiteral("parameter %1").arg(attribute.number, 2, 10, QLatin1Char('0')),
                                     LevelText(attribute.level), part == 0 ? QString() : Number(part),
                                     SlotOfParameter(device, attribute.number)}));
    }
    const QString palettes = PaletteText(spot.palettes);
    // The palette references follow the attributes as one more child row, so they are not tied to
    // a single parameter.
    if (!palettes.isEmpty()) branch.first()->appendRow(Row({QStringLiteral("palettes"), palettes, QString(), QString()}));
    model.appendRow(branch);
  }
}

void FillCueParts(QStandardItemModel& model, const show::Cue* cue) {
  Reset(model, {"Part", "Time", "Delay", "Channels", "Scrollers", "Spot values"});
  if (cue == nullptr) return;
  for (const show::Part& part : cue->parts) {
    QStringList spot_values;
    for (const show::SpotAttribute& value : part.spot_values) {
      // Each value is written as spot@attribute: attribute 12 of spot 3 gives "3@12".
      spot_values.append(QStringLiteral("%1@%2").arg(value.spot).arg(value.attribute));
    }
    model.appendRow(Row({Number(part.number), TenthsText(part.timing.time), TenthsText(part.timing.delay),
                         Numbers(part.channels), Numbers(part.scrollers), spot_values.join(QStringLiteral(" "))}));
  }
}

}  // namespace ustconv
