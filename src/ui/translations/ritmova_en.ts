<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="en">
<context>
    <name>AccessibleAnnouncer</name>
    <message>
        <location filename="../../platform/widgets/NewsBoardUnix.cpp" line="38"/>
        <source>News</source>
        <extracomment>The name of an invisible status bar whose notifications bring the spoken news (the tempo after taps), for screen readers that read status bars.</extracomment>
        <translation>News</translation>
    </message>
</context>
<context>
    <name>ErrorBox</name>
    <message>
        <location filename="../../platform/widgets/ErrorBox.h" line="31"/>
        <source>Unknown error</source>
        <translation>Unknown error</translation>
    </message>
</context>
<context>
    <name>NoteValue</name>
    <message>
        <location filename="../NoteValueWords.cpp" line="9"/>
        <source>whole note</source>
        <translation>whole note</translation>
    </message>
    <message>
        <location filename="../NoteValueWords.cpp" line="9"/>
        <source>dotted whole</source>
        <translation>dotted whole</translation>
    </message>
    <message>
        <location filename="../NoteValueWords.cpp" line="10"/>
        <source>whole note triplet</source>
        <translation>whole note triplet</translation>
    </message>
    <message>
        <location filename="../NoteValueWords.cpp" line="11"/>
        <source>half note</source>
        <translation>half note</translation>
    </message>
    <message>
        <location filename="../NoteValueWords.cpp" line="11"/>
        <source>dotted half</source>
        <translation>dotted half</translation>
    </message>
    <message>
        <location filename="../NoteValueWords.cpp" line="12"/>
        <source>half note triplet</source>
        <translation>half note triplet</translation>
    </message>
    <message>
        <location filename="../NoteValueWords.cpp" line="13"/>
        <source>quarter note</source>
        <translation>quarter note</translation>
    </message>
    <message>
        <location filename="../NoteValueWords.cpp" line="14"/>
        <source>dotted quarter</source>
        <translation>dotted quarter</translation>
    </message>
    <message>
        <location filename="../NoteValueWords.cpp" line="15"/>
        <source>quarter note triplet</source>
        <translation>quarter note triplet</translation>
    </message>
    <message>
        <location filename="../NoteValueWords.cpp" line="16"/>
        <source>eighth note</source>
        <translation>eighth note</translation>
    </message>
    <message>
        <location filename="../NoteValueWords.cpp" line="16"/>
        <source>dotted eighth</source>
        <translation>dotted eighth</translation>
    </message>
    <message>
        <location filename="../NoteValueWords.cpp" line="17"/>
        <source>eighth note triplet</source>
        <translation>eighth note triplet</translation>
    </message>
    <message>
        <location filename="../NoteValueWords.cpp" line="18"/>
        <source>sixteenth note</source>
        <translation>sixteenth note</translation>
    </message>
    <message>
        <location filename="../NoteValueWords.cpp" line="19"/>
        <source>dotted sixteenth</source>
        <translation>dotted sixteenth</translation>
    </message>
    <message>
        <location filename="../NoteValueWords.cpp" line="20"/>
        <source>sixteenth note triplet</source>
        <translation>sixteenth note triplet</translation>
    </message>
    <message>
        <location filename="../NoteValueWords.cpp" line="21"/>
        <source>thirty-second note</source>
        <translation>thirty-second note</translation>
    </message>
    <message>
        <location filename="../NoteValueWords.cpp" line="22"/>
        <source>dotted thirty-second</source>
        <translation>dotted thirty-second</translation>
    </message>
    <message>
        <location filename="../NoteValueWords.cpp" line="23"/>
        <source>thirty-second note triplet</source>
        <translation>thirty-second note triplet</translation>
    </message>
</context>
<context>
    <name>SpokenQuantity</name>
    <message>
        <location filename="../SpokenQuantity.cpp" line="59"/>
        <source>%1 beats per minute</source>
        <comment>fraction</comment>
        <extracomment>A tempo whose number has a decimal fraction; %1 is the number, e.g. 95.5.</extracomment>
        <translation>%1 beats per minute</translation>
    </message>
    <message numerus="yes">
        <location filename="../SpokenQuantity.cpp" line="62"/>
        <source>%1 beats per minute</source>
        <comment>whole</comment>
        <extracomment>A tempo in whole beats per minute; %1 is the number.</extracomment>
        <translation>
            <numerusform>%1 beat per minute</numerusform>
            <numerusform>%1 beats per minute</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../SpokenQuantity.cpp" line="71"/>
        <source>%1 beats per minute</source>
        <comment>end of a range, fraction</comment>
        <extracomment>The end of a range of tempos, after &quot;beat between 94.2 and&quot; or &quot;beat above&quot;; %1 has a decimal fraction.</extracomment>
        <translation>%1 beats per minute</translation>
    </message>
    <message numerus="yes">
        <location filename="../SpokenQuantity.cpp" line="75"/>
        <source>%1 beats per minute</source>
        <comment>end of a range, whole</comment>
        <extracomment>The end of a range of tempos, after &quot;beat between 94 and&quot; or &quot;beat above&quot;; %1 is whole.</extracomment>
        <translation>
            <numerusform>%1 beat per minute</numerusform>
            <numerusform>%1 beats per minute</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../SpokenQuantity.cpp" line="83"/>
        <source>%1 milliseconds</source>
        <comment>fraction</comment>
        <extracomment>A duration whose number has a decimal fraction; %1 is the number, e.g. 3.5.</extracomment>
        <translation>%1 milliseconds</translation>
    </message>
    <message numerus="yes">
        <location filename="../SpokenQuantity.cpp" line="86"/>
        <source>%1 milliseconds</source>
        <comment>whole</comment>
        <extracomment>A duration in whole milliseconds; %1 is the number.</extracomment>
        <translation>
            <numerusform>%1 millisecond</numerusform>
            <numerusform>%1 milliseconds</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../SpokenQuantity.cpp" line="94"/>
        <source>%1 hertz</source>
        <comment>fraction</comment>
        <extracomment>A rate whose number has a decimal fraction; %1 is the number, e.g. 1.33.</extracomment>
        <translation>%1 hertz</translation>
    </message>
    <message numerus="yes">
        <location filename="../SpokenQuantity.cpp" line="96"/>
        <source>%1 hertz</source>
        <comment>whole</comment>
        <extracomment>A rate in whole hertz; %1 is the number.</extracomment>
        <translation>
            <numerusform>%1 hertz</numerusform>
            <numerusform>%1 hertz</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <location filename="../TForm1.cpp" line="138"/>
        <location filename="../TForm1Layout.cpp" line="99"/>
        <source>Averaging %1</source>
        <extracomment>The name of the label that shows the averaging count; %1 is the count.</extracomment>
        <translation>Averaging %1</translation>
    </message>
    <message>
        <location filename="../TForm1.cpp" line="161"/>
        <source>Measurement reset</source>
        <extracomment>Spoken after Res was pressed.</extracomment>
        <translation>Measurement reset</translation>
    </message>
    <message>
        <location filename="../TForm1.cpp" line="181"/>
        <source>Copied %1</source>
        <extracomment>Spoken after COPY was pressed; %1 is the tempo copied to the clipboard, e.g. 95.5.</extracomment>
        <translation>Copied %1</translation>
    </message>
    <message>
        <location filename="../TForm1.cpp" line="234"/>
        <source>Tempo %1</source>
        <extracomment>The name of the tempo display for screen readers; %1 is &quot;95.5 beats per minute&quot;.</extracomment>
        <translation>Tempo %1</translation>
    </message>
    <message>
        <location filename="../TForm1.cpp" line="236"/>
        <source>Beat length %1</source>
        <extracomment>The name of the beat length box for screen readers; %1 is &quot;628 milliseconds&quot;.</extracomment>
        <translation>Beat length %1</translation>
    </message>
    <message>
        <location filename="../TForm1.cpp" line="239"/>
        <source>Tap with Space; tempo %1</source>
        <extracomment>The name of the focus holder, a button out of sight that the user taps on with the space bar; %1 is &quot;95.5 beats per minute&quot;.</extracomment>
        <translation>Tap with Space; tempo %1</translation>
    </message>
    <message>
        <location filename="../TForm1.cpp" line="317"/>
        <source>%1: %2, %3</source>
        <extracomment>A note value&apos;s delay for screen readers: &quot;dotted quarter: 750 milliseconds, 1.33 hertz&quot;.</extracomment>
        <translation>%1: %2, %3</translation>
    </message>
    <message numerus="yes">
        <location filename="../TForm1.cpp" line="261"/>
        <source>%1 of %n intervals</source>
        <extracomment>How far the averaging window is filled: %1 intervals measured of the averaging count %n.</extracomment>
        <translation>
            <numerusform>%1 of %n interval</numerusform>
            <numerusform>%1 of %n intervals</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../TForm1.cpp" line="299"/>
        <source>T</source>
        <extracomment>The mark of a triplet after a note value, as in 1/8T.</extracomment>
        <translation>T</translation>
    </message>
    <message>
        <location filename="../TForm1.cpp" line="301"/>
        <source>%1  %2 ms  %3 Hz</source>
        <extracomment>A line of the beat length&apos;s tooltip: note value, its delay in ms, its rate in Hz.</extracomment>
        <translation>%1  %2 ms  %3 Hz</translation>
    </message>
    <message>
        <location filename="../TForm1Layout.cpp" line="62"/>
        <source>Tempo</source>
        <extracomment>Screen reader names of the controls. The tempo display:</extracomment>
        <translation>Tempo</translation>
    </message>
    <message>
        <location filename="../TForm1Layout.cpp" line="72"/>
        <source>Averaging window</source>
        <extracomment>The countdown bar under the display, read with &quot;4 of 6 intervals&quot; after it.</extracomment>
        <translation>Averaging window</translation>
    </message>
    <message>
        <location filename="../TForm1Layout.cpp" line="81"/>
        <source>Beat length</source>
        <extracomment>The box with the length of one beat in milliseconds (the name once the tempo is known is &quot;Beat length %1&quot;).</extracomment>
        <translation>Beat length</translation>
    </message>
    <message>
        <location filename="../TForm1Layout.cpp" line="94"/>
        <source>Averaging count</source>
        <extracomment>The track bar that sets the averaging count; its caption in the help text is &quot;Averaging&quot;.</extracomment>
        <translation>Averaging count</translation>
    </message>
    <message>
        <location filename="../TForm1Layout.cpp" line="97"/>
        <source>Averaging</source>
        <extracomment>The label &quot;averaging=&quot; before the averaging count.</extracomment>
        <translation>Averaging</translation>
    </message>
    <message>
        <location filename="../TForm1Layout.cpp" line="101"/>
        <source>Stay on top</source>
        <translation>Stay on top</translation>
    </message>
    <message>
        <location filename="../TForm1Layout.cpp" line="110"/>
        <source>Copy the tempo</source>
        <extracomment>The COPY button, which copies the tempo to the clipboard; &quot;COPY&quot; in the help text.</extracomment>
        <translation>Copy the tempo</translation>
    </message>
    <message>
        <location filename="../TForm1Layout.cpp" line="113"/>
        <source>Reset the measurement</source>
        <extracomment>The Res button, which resets the measurement; &quot;RES&quot; in the help text.</extracomment>
        <translation>Reset the measurement</translation>
    </message>
    <message>
        <location filename="../TForm1Layout.cpp" line="115"/>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <location filename="../TForm1Layout.cpp" line="119"/>
        <source>Open the maker&apos;s web site</source>
        <extracomment>The button at the bottom that opens the maker&apos;s web site.</extracomment>
        <translation>Open the maker&apos;s web site</translation>
    </message>
    <message>
        <location filename="../TForm1Layout.cpp" line="126"/>
        <source>Tap with Space</source>
        <extracomment>The focus holder, out of sight: the user taps with the space bar.</extracomment>
        <translation>Tap with Space</translation>
    </message>
</context>
<context>
    <name>TapReadout</name>
    <message>
        <location filename="../TapReadout.cpp" line="91"/>
        <source>the taps may drift: the range allows for it</source>
        <extracomment>The taps speed up or slow down; the range is widened for it.</extracomment>
        <translation>the taps may drift: the range allows for it</translation>
    </message>
    <message>
        <location filename="../TapReadout.cpp" line="102"/>
        <source>sequence ended: the next interval starts a new one</source>
        <extracomment>A pause or Res ended the taps; the figures are those of the ended sequence.</extracomment>
        <translation>sequence ended: the next interval starts a new one</translation>
    </message>
    <message>
        <location filename="../TapReadout.cpp" line="26"/>
        <source>beat above %1, 95 percent likely</source>
        <extracomment>The range of the true beat, open at its fast end; %1 is &quot;94.2 beats per minute&quot;. The true beat lies in it with a probability of 95 percent.</extracomment>
        <translation>beat above %1, 95 percent likely</translation>
    </message>
    <message>
        <location filename="../TapReadout.cpp" line="29"/>
        <source>beat above %1 BPM (95 % likely)</source>
        <extracomment>As &quot;beat above %1, 95 percent likely&quot;, written in the tooltip; %1 is a tempo.</extracomment>
        <translation>beat above %1 BPM (95 % likely)</translation>
    </message>
    <message>
        <location filename="../TapReadout.cpp" line="36"/>
        <source>beat between %1 and %2, 95 percent likely</source>
        <extracomment>The range of the true beat; %1 is a tempo, %2 &quot;96.81 beats per minute&quot;. The true beat lies in it with a probability of 95 percent.</extracomment>
        <translation>beat between %1 and %2, 95 percent likely</translation>
    </message>
    <message>
        <location filename="../TapReadout.cpp" line="41"/>
        <source>beat between %1 and %2 BPM (95 % likely)</source>
        <extracomment>As &quot;beat between %1 and %2, 95 percent likely&quot;, written in the tooltip; %1 and %2 are tempos.</extracomment>
        <translation>beat between %1 and %2 BPM (95 % likely)</translation>
    </message>
    <message>
        <location filename="../TapReadout.cpp" line="49"/>
        <source>taps off the beat by %1 on average</source>
        <extracomment>The standard deviation of the taps from the beat; %1 is &quot;3.5 milliseconds&quot;.</extracomment>
        <translation>taps off the beat by %1 on average</translation>
    </message>
    <message>
        <location filename="../TapReadout.cpp" line="52"/>
        <source>taps off the beat by %1 ms on average</source>
        <extracomment>The standard deviation of the taps from the beat, written; %1 is a number of ms.</extracomment>
        <translation>taps off the beat by %1 ms on average</translation>
    </message>
    <message>
        <location filename="../TapReadout.cpp" line="61"/>
        <source>the shown tempo still counts the first interval several times</source>
        <extracomment>The shown tempo averages a full window of intervals, which at the start of a sequence holds the first interval in every place.</extracomment>
        <translation>the shown tempo still counts the first interval several times</translation>
    </message>
    <message>
        <location filename="../TapReadout.cpp" line="65"/>
        <source>the shown tempo is the plain mean of the intervals, the range weighs every tap</source>
        <extracomment>Why the shown tempo can lie outside the range: the range weighs each tap, the shown tempo averages the per-interval tempos.</extracomment>
        <translation>the shown tempo is the plain mean of the intervals, the range weighs every tap</translation>
    </message>
    <message numerus="yes">
        <location filename="../TapReadout.cpp" line="81"/>
        <source>%1 of %n intervals measured</source>
        <extracomment>%1 intervals measured of the averaging count %n.</extracomment>
        <translation>
            <numerusform>%1 of %n interval measured</numerusform>
            <numerusform>%1 of %n intervals measured</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../TapReadout.cpp" line="96"/>
        <source>tap on for an estimate of the tempo</source>
        <extracomment>Too few intervals for a range of the true beat yet.</extracomment>
        <translation>tap on for an estimate of the tempo</translation>
    </message>
</context>
</TS>
