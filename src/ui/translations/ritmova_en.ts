<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AccessibleAnnouncer</name>
    <message>
        <source>News</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ErrorBox</name>
    <message>
        <source>Unknown error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Averaging %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Measurement reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copied %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tempo %1 BPM</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Beat length %1 ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tap with Space; tempo %1 BPM</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n intervals</source>
        <translation>
            <numerusform>%1 of %n interval</numerusform>
            <numerusform>%1 of %n intervals</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 BPM, %2 ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>T</source>
        <extracomment>The mark of a triplet after a note value, as in 1/8T.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1  %2 ms  %3 Hz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tempo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Averaging window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Beat length</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Averaging count</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Averaging</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stay on top</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy the tempo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset the measurement</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open the maker&apos;s web site</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tap with Space</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TapReadout</name>
    <message>
        <source>%1 of %2 intervals measured</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the taps may drift: the range allows for it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>taps off the beat by %1 ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tap on for an estimate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sequence ended: the next interval starts a new one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>beat above %1 BPM (95 %)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>beat between %1 and %2 BPM (95 %)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the shown tempo still counts the first interval several times</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the shown tempo is the plain mean of the intervals, the range weighs every tap</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
