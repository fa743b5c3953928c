<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>AccessibleAnnouncer</name>
    <message>
        <source>News</source>
        <translation>Сообщения</translation>
    </message>
</context>
<context>
    <name>ErrorBox</name>
    <message>
        <source>Unknown error</source>
        <translation>Неизвестная ошибка</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Averaging %1</source>
        <translation>Усреднение: %1</translation>
    </message>
    <message>
        <source>Measurement reset</source>
        <translation>Измерение сброшено</translation>
    </message>
    <message>
        <source>Copied %1</source>
        <translation>Скопировано: %1</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 мс</translation>
    </message>
    <message>
        <source>Tempo %1 BPM</source>
        <translation>Темп %1 уд/мин</translation>
    </message>
    <message>
        <source>Beat length %1 ms</source>
        <translation>Длительность доли %1 мс</translation>
    </message>
    <message>
        <source>Tap with Space; tempo %1 BPM</source>
        <translation>Отстукивать пробелом; темп %1 уд/мин</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n intervals</source>
        <translation>
            <numerusform>%1 из %n интервала</numerusform>
            <numerusform>%1 из %n интервалов</numerusform>
            <numerusform>%1 из %n интервалов</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 BPM, %2 ms</source>
        <translation>%1 уд/мин, %2 мс</translation>
    </message>
    <message>
        <source>T</source>
        <extracomment>The mark of a triplet after a note value, as in 1/8T.</extracomment>
        <translation>т</translation>
    </message>
    <message>
        <source>%1  %2 ms  %3 Hz</source>
        <translation>%1  %2 мс  %3 Гц</translation>
    </message>
    <message>
        <source>Tempo</source>
        <translation>Темп</translation>
    </message>
    <message>
        <source>Averaging window</source>
        <translation>Окно усреднения</translation>
    </message>
    <message>
        <source>Beat length</source>
        <translation>Длительность доли</translation>
    </message>
    <message>
        <source>Averaging count</source>
        <translation>Число интервалов усреднения</translation>
    </message>
    <message>
        <source>Averaging</source>
        <translation>Усреднение</translation>
    </message>
    <message>
        <source>Stay on top</source>
        <translation>Поверх всех окон</translation>
    </message>
    <message>
        <source>Copy the tempo</source>
        <translation>Копировать темп</translation>
    </message>
    <message>
        <source>Reset the measurement</source>
        <translation>Сбросить измерение</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Справка</translation>
    </message>
    <message>
        <source>Open the maker&apos;s web site</source>
        <translation>Открыть сайт автора</translation>
    </message>
    <message>
        <source>Tap with Space</source>
        <translation>Отстукивать пробелом</translation>
    </message>
</context>
<context>
    <name>TapReadout</name>
    <message>
        <source>%1 of %2 intervals measured</source>
        <translation>измерено интервалов: %1 из %2</translation>
    </message>
    <message>
        <source>the taps may drift: the range allows for it</source>
        <translation>темп нажатий может плыть: диапазон это учитывает</translation>
    </message>
    <message>
        <source>taps off the beat by %1 ms</source>
        <translation>нажатия отклоняются от доли на %1 мс</translation>
    </message>
    <message>
        <source>tap on for an estimate</source>
        <translation>нажимайте дальше, чтобы получить оценку</translation>
    </message>
    <message>
        <source>sequence ended: the next interval starts a new one</source>
        <translation>серия окончена: следующий интервал начнёт новую</translation>
    </message>
    <message>
        <source>beat above %1 BPM (95 %)</source>
        <translation>темп выше %1 уд/мин (95 %)</translation>
    </message>
    <message>
        <source>beat between %1 and %2 BPM (95 %)</source>
        <translation>темп от %1 до %2 уд/мин (95 %)</translation>
    </message>
    <message>
        <source>the shown tempo still counts the first interval several times</source>
        <translation>показанный темп всё ещё учитывает первый интервал несколько раз</translation>
    </message>
    <message>
        <source>the shown tempo is the plain mean of the intervals, the range weighs every tap</source>
        <translation>показанный темп — простое среднее интервалов, а диапазон учитывает каждый удар</translation>
    </message>
</context>
</TS>
