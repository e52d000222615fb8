| a definition made of comments only
+ nothing else
# at all
