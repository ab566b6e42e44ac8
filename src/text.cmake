# (the text layout library is being written: target zv_text_layout)
