# cmake -DINPUT=file -DOUTPUT=file -P EmbedText.cmake: wraps a text file in a raw string literal.
file(READ ${INPUT} text)
file(WRITE ${OUTPUT} "R\"embedded(${text})embedded\"\n")
