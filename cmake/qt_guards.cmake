# Qt's stricter settings, each on the targets it fits.
#
# The libraries: every text says how its bytes are to be read (no implicit conversion between
# QString and char * or QByteArray, no QUrl from a plain string), strings are joined in one
# allocation, and Qt's lower-case keywords (signals, slots, emit, foreach) stay free.
# The tests keep the keyword guards only: their data tables read best as plain literals, and the
# libraries do the reading.
set(TEABREW_QT_KEYWORD_GUARDS
    QT_NO_KEYWORDS QT_NO_FOREACH QT_NO_URL_CAST_FROM_STRING QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
set(TEABREW_QT_GUARDS ${TEABREW_QT_KEYWORD_GUARDS}
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY QT_USE_QSTRINGBUILDER)
