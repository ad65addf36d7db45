"""What each recording says: the kana of the chart and the texts of the listening tests.

A clip is named after the hiragana cell whose recording it is (を plays the clip of お,
so there is no "wo") or after its test window and item. SPOKEN_FORMS gives, where the
synthesizer would misread the written text, another spelling with the same sound that
it reads correctly; the reason stands beside each.
"""

# (clip name, kana) in chart order.
KANA = [
    ("a", "あ"), ("i", "い"), ("u", "う"), ("e", "え"), ("o", "お"),
    ("ka", "か"), ("ki", "き"), ("ku", "く"), ("ke", "け"), ("ko", "こ"),
    ("sa", "さ"), ("si", "し"), ("su", "す"), ("se", "せ"), ("so", "そ"),
    ("ta", "た"), ("ti", "ち"), ("tu", "つ"), ("te", "て"), ("to", "と"),
    ("na", "な"), ("ni", "に"), ("nu", "ぬ"), ("ne", "ね"), ("no", "の"),
    ("ha", "は"), ("hi", "ひ"), ("hu", "ふ"), ("he", "へ"), ("ho", "ほ"),
    ("ma", "ま"), ("mi", "み"), ("mu", "む"), ("me", "め"), ("mo", "も"),
    ("ya", "や"), ("yu", "ゆ"), ("yo", "よ"),
    ("ra", "ら"), ("ri", "り"), ("ru", "る"), ("re", "れ"), ("ro", "ろ"),
    ("wa", "わ"), ("n", "ん"),
]

# (clip name, text as the test shows it, length in ms).
TESTS = [
    ("hira-sentence-1", "これはやすいです。", 1190),
    ("hira-sentence-2", "あなたならどうしますか？", 1572),
    ("hira-sentence-3", "これはわたしのほんです。", 1595),
    ("hira-sentence-4", "でんわしてからいきます。", 1460),
    ("hira-sentence-5", "いまてがみをかいています。", 1685),
    ("hira-sentence-6", "これはともだちにかしてもらいました。", 2022),
    ("hira-sentence-7", "あめにふられてうんどうかいはできませんでした。", 2562),
    ("kata-sentence-1", "ヨメバワカリマス。", 1460),
    ("kata-sentence-2", "ワスレナイデクダサイ。", 1303),
    ("kata-sentence-3", "テンプラガタベタイデス。", 1437),
    ("kata-sentence-4", "アノヒトハアタマガいい。", 1415),
    ("kata-sentence-5", "キノシタニダレガイマスカ？", 1663),
    ("kata-sentence-6", "ワタシハトモダチニアイマシタ。", 1910),
    ("kata-sentence-7", "コノホンヲヨンダコトガアリマスカ？", 1910),
    ("hira-word-1", "かに", 650),
    ("hira-word-2", "りす", 661),
    ("hira-word-3", "ふた", 546),
    ("hira-word-4", "まつ", 682),
    ("hira-word-5", "なし", 665),
    ("hira-word-6", "えだ", 608),
    ("hira-word-7", "ねずみ", 724),
    ("hira-word-8", "ふじさん", 840),
    ("kata-word-1", "ネコ", 597),
    ("kata-word-2", "ハエ", 563),
    ("kata-word-3", "カメ", 574),
    ("kata-word-4", "クツ", 659),
    ("kata-word-5", "ヘビ", 525),
    ("kata-word-6", "ポスト", 734),
    ("kata-word-7", "レンキ", 809),
    ("kata-word-8", " プロペラ", 847),
]

# Sentences written all in katakana are cut by the dictionary into odd foreign words
# (wrong accents, ハ read "ha"), so they are fed in their ordinary spelling.
SPOKEN_FORMS = {
    # The bare kana は and へ are taken for the particles "wa" and "e".
    "ha": "ハ",
    "he": "ヘ",
    # A lone ん comes out of this voice as a click of some 15 ms; held as ンーー (one
    # moraic n lengthened, "N N N") and spoken slowly it is a clear nasal "n".
    "n": "ンーー",
    # あめ alone is taken for 飴 (candy), with its accent.
    "hira-sentence-7": "雨に降られて運動会はできませんでした。",
    "kata-sentence-1": "読めば分かります。",
    "kata-sentence-2": "忘れないでください。",
    "kata-sentence-3": "天ぷらが食べたいです。",
    "kata-sentence-4": "あの人は頭がいい。",
    "kata-sentence-5": "木の下に誰がいますか？",
    "kata-sentence-6": "私は友達に会いました。",
    "kata-sentence-7": "この本を読んだことがありますか？",
    # なし is taken for 無し, えだ for a filler え and だ, ふじさん for ふじ and さん.
    "hira-word-5": "梨",
    "hira-word-6": "枝",
    "hira-word-8": "富士山",
    # A leading blank makes the synthesizer insert a pause before the word.
    "kata-word-8": "プロペラ",
}

# Kana spoken at another rate than the default.
KANA_RATES = {
    "n": 0.35,
}


def spoken(name, text):
    return SPOKEN_FORMS.get(name, text)
