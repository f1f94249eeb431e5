/*
 * Checks how show text of one console family is fitted to the other, and how device tables are
 * built from such text. The two bridge functions take a whole text and give back the fitted text
 * with a list of what is not carried; both are compared exactly, so spacing and the order of the
 * list matter. The device file functions turn text into bytes, which the families' own readers
 * then decode, so writer and reader are checked against each other. The last test covers the
 * warning made from such a list.
 */
#include "commands/show_bridge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quill/quill_files.h"
#include "r8/r8_export_show.h"

namespace ustconv {
namespace {

TEST(BridgeQuillTextToR8, LeavesOutWhatWouldEndOrMisleadTheR8ImportAndNamesIt) {
  // Spot 1 has device 32, which is defined with slots 1 and 18. Spot 2 has device 255 and spot 3
  // device 7, neither with a $DEVICEDEF, so their $$SPOT lines go entirely, the POS one included.
  const std::string quill =
      "CONSOLE\t QUILL\n"
      "SET $SPOTS     3\n"
      "$INP2CHAN      1<1 2<2 \n"
      "$DEVICEDEF\t 32  01<01 18<09 \n"
      "$PATCHSPOT\t1=32<1/1 2=255<17/1 3=7<33/1 \n"
      "CUE   \t1.0\n"
      "$$SPOT 01  01@100 09@50 \n"
      "$$SPOT 01  07@20 POS<02  \n"
      "$$SPOT 02  01@100 \n"
      "$$SPOT 02  POS<03  \n"
      "$$SPOT 03  01@10 \n"
      "$LIB_P  1.0\n"
      "TEXT    Front\n"
      "$$SPOT 01  00@10 09@50 \n"
      "ENDDATA\n";
  BridgedText bridged = BridgeQuillTextToR8(quill);
  // Lines left alone keep their tabs and trailing blanks, while a line that loses a value is
  // written anew without trailing blanks. $INP2CHAN and the TEXT label stay in the text although
  // the list below names them as not carried.
  EXPECT_EQ(bridged.text,
            "CONSOLE\t QUILL\n"
            "SET $SPOTS     3\n"
            "$INP2CHAN      1<1 2<2 \n"
            "$DEVICEDEF\t 32  01<01 18<09 \n"
            "$PATCHSPOT\t1=32<1/1 2=255<17/1 3=7<33/1 \n"
            "CUE   \t1.0\n"
            "$$SPOT 01  01@100 09@50 \n"
            "$$SPOT 01  POS<02\n"
            "$LIB_P  1.0\n"
            "TEXT    Front\n"
            "$$SPOT 01  09@50\n"
            "ENDDATA\n");
  // Attribute 7 is not in device 32's definition: it would land on the
  // presence byte. In the library entry 00 is slot 0, the presence count.
  EXPECT_EQ(bridged.not_carried, (std::vector<std::string>{"the input patch ($INP2CHAN)", "library entry labels",
                                                           "the values of spots 2, 3 (device none or undefined)",
                                                           "attribute 7 of spot 1 (not in its device definition)"}));
}

TEST(BridgeR8TextToQuill, FitsTheTextToAQuillShow) {
  // Spot 1 uses device 12, which has a definition; spot 2 uses device 5, which has none. Channels
  // 1021 and 1022 lie above the 1020 a Quill show is given, and ENDDATA comes without a line
  // break.
  const std::string r8 =
      "CONSOLE\tHALCYONR8\n"
      "SET CHANNELS   1024\n"
      "SET $SPOTS     2\n"
      "SET $SPOTS_S   1\n"
      "SET $SPOTS_L   1\n"
      "SET $SCROLLERS 4\n"
      "PATCH 1        0001<0001@100 1022<0002@100\n"
      "$PATCHSCRLR 1  0001<0003 0002<0004\n"
      "$DEVICEDEF     012  01<01 20<07 21<05 \n"
      "$PATCHSPOT    001=012<101/1 002=005<102/1 \n"
      "\n"
      "$QLIST   10\n"
      "CUE        1.0\n"
      "  UP         123.4 , 0.5\n"
      "  LINK       2.0\n"
      "  CHAN       0001@100 1021@050\n"
      "  $$SPOT  01 01@100  07@050  05@200  09@010  \n"
      "  $$SPOT  01  POS<03  \n"
      "  $$SPOT  02 01@100  \n"
      "\n"
      "ENDDATA";
  BridgedText bridged = BridgeR8TextToQuill(r8);
  // The changed values can be worked out by hand: 123.4 seconds become 2:03.4, cue list 10 becomes
  // hexadecimal 0A, parameter slot 21 becomes attribute slot 18, and the dimmer of channel 1022 is
  // patched to channel 0. Slot 20, holding parameter 7, has no counterpart, so 07@050 leaves the
  // cue with it.
  EXPECT_EQ(bridged.text,
            "CONSOLE\t QUILL\n"
            "$DISKVER\t 51\n"
            "SET CHANNELS 1020\n"
            "SET $SPOTS 2\n"
            "SET $SPOTS_L 2\n"
            "SET $SCROLLERS 4\n"
            "PATCH 1 1<1@100 0<2@100\n"
            "$PATCHSCRL 1 1<3@100 2<4@100\n"
            "$DEVICEDEF 012  01<01 18<05\n"
            "$PATCHSPOT 001=012<101/1 002=005<102/1\n"
            "\n"
            "$QLIST\t0A\n"
            "CUE        1.0\n"
            "UP 2:03.4 , 0.5\n"
            "  LINK       2.0\n"
            "CHAN 0001@100\n"
            "$$SPOT 01  01@100 05@200\n"
            "$$SPOT 01  POS<03\n"
            "  $$SPOT  02 01@100  \n"
            "\n"
            "ENDDATA\n");
  // A listed item may still stand in the text: the LINK line and the values of spot 2 are passed
  // on unchanged.
  EXPECT_EQ(bridged.not_carried,
            (std::vector<std::string>{"parameter 7 of device 012 (no Quill attribute slot)", "cue links (LINK)",
                                      "channels 1021, 1022 (above 1020)", "the values of spot 2 (device undefined)",
                                      "parameter 9 of spot 1 (not in its device definition)"}));
}

TEST(DeviceFilesFromText, TheFamiliesReadersGetTheDevicesAndSpotPatchBack) {
  // Spot 3 is patched to device 9, which no $DEVICEDEF describes, so both readers must report it
  // as having no device.
  const std::string quill_text =
      "CONSOLE\t QUILL\n"
      "SET $SPOTS     3\n"
      "SET $SPOTS_L   3\n"
      "$DEVICEDEF\t 33  01<01 09<11 18<09 \n"
      "$DEVICEDEF\t 05  05<05 \n"
      "$PATCHSPOT\t1=33<101/1 2=5<17/2 3=9<33/1 \n";
  const std::vector<std::uint8_t> quill_bytes = QuillDeviceFileFromText(quill_text);
  // value() throws on an empty result, so bytes the reader rejects fail the test here and not in
  // the checks below.
  const quill::DeviceFile quill_file = quill::ReadDeviceFile(quill_bytes).value();  // whole
  EXPECT_EQ(quill_file.DeviceType(quill_file.spot_device[0]), 33);  // back at record 1, as 0x21 needs
  EXPECT_EQ(quill_file.spot_device[0], 1);
  EXPECT_EQ(quill_file.DeviceType(quill_file.spot_device[1]), 5);
  EXPECT_EQ(quill_file.DeviceType(quill_file.spot_device[2]), quill::kNoDevice);
  // Spots count from 0 and slots from 1 in these calls: 09<11 in the text means slot 9 of the
  // first spot gives 11, and slot 2, which the text leaves out, gives kNoAttribute.
  EXPECT_EQ(quill_file.SpotAttributeNumber(0, 1), 1);
  EXPECT_EQ(quill_file.SpotAttributeNumber(0, 9), 11);
  EXPECT_EQ(quill_file.SpotAttributeNumber(0, 18), 9);
  EXPECT_EQ(quill_file.SpotAttributeNumber(0, 2), quill::kNoAttribute);
  EXPECT_EQ(quill_file.SpotAttributeNumber(1, 5), 5);
  EXPECT_EQ(quill_file.spot_patch[0], 101);
  // The number after the slash goes into the high bits: 101/1 is stored as plain 101, while 17/2
  // becomes 0x1000 | 17 = 0x1011.
  EXPECT_EQ(quill_file.spot_patch[1], 0x1000 | 17);

  // The R8 import keeps slots 18 and 19 of a Quill text in its 16-bit sections.
  const std::vector<std::uint8_t> mix_bytes = R8MixFileFromText(quill_text);
  const r8::MixTables mix = r8::ReadMixTables(mix_bytes).value();  // whole
  EXPECT_EQ(mix.spot_count, 3);
  EXPECT_EQ(mix.DeviceType(mix.DeviceRecordOf(0)), 33);
  EXPECT_EQ(mix.Parameter(mix.DeviceRecordOf(0), 9), 11);
  // The 18<09 of the Quill text is found under parameter slot 21, the reverse of the 21 to 18 move
  // in the bridge to Quill. Slot 18 itself must stay empty.
  EXPECT_EQ(mix.Parameter(mix.DeviceRecordOf(0), 21), 9);
  EXPECT_EQ(mix.Parameter(mix.DeviceRecordOf(0), 18), r8::kNoParameter);
  EXPECT_EQ(mix.DeviceType(mix.DeviceRecordOf(1)), 5);
  EXPECT_EQ(mix.DeviceType(mix.DeviceRecordOf(2)), r8::kNoDevice);
  EXPECT_EQ(mix.spot_patch[1], 0x1000 | 17);
}

TEST(NotCarriedMessage, IsOneWarning) {
  // However many items there are, they are joined by semicolons into one line with a single
  // closing mark.
  EXPECT_EQ(NotCarriedMessage("R8", {"a", "b"}), "\nWarning - not carried to the R8 show: a; b !!!\n");
}

}  // namespace
}  // namespace ustconv
